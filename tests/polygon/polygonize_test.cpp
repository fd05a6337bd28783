// The loops against shapely's polygonize on random arrangements with dangling
// segments, islands and cells touching at corners: the segments are noded by
// shapely, fed to the loop finder, and both must give the same faces (each a
// ring of corners and its area), every face of at most 101 corners.
// Skipped where python3 with shapely is not available.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "PolygonSet.h"

namespace {

struct Segment {
  double x1, y1, x2, y2;
};

enum class Arrangement {
  LongSegments,   // long random segments: many crossings, dangling ends
  ManySegments,   // 2000 random segments: thousands of faces
  ShortSegments,  // short random segments: scattered small faces and islands
  GridWithSpurs,  // a grid with missing bars, spurs into cells and islands
  TouchingRings,  // rings inside rings touching at a corner, joined by bridges
};

std::string arrangementName(Arrangement a) {
  switch (a) {
    case Arrangement::LongSegments: return "LongSegments";
    case Arrangement::ManySegments: return "ManySegments";
    case Arrangement::ShortSegments: return "ShortSegments";
    case Arrangement::GridWithSpurs: return "GridWithSpurs";
    case Arrangement::TouchingRings: return "TouchingRings";
  }
  return "Unknown";
}

struct Case {
  Arrangement arrangement;
  unsigned seed;
};

class Generator {
 public:
  explicit Generator(unsigned seed) : rng_(seed) {}

  std::vector<Segment> make(Arrangement a) {
    switch (a) {
      case Arrangement::LongSegments: randomSegments(300, 5, 300); break;
      case Arrangement::ManySegments: randomSegments(2000, 5, 150, 10); break;
      case Arrangement::ShortSegments: randomSegments(1500, 5, 60); break;
      case Arrangement::GridWithSpurs: grid(); break;
      case Arrangement::TouchingRings: rings(); break;
    }
    return segments_;
  }

 private:
  double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }
  int integer(int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng_); }
  bool coin(double p) { return uniform(0, 1) < p; }
  void add(double x1, double y1, double x2, double y2) { segments_.push_back({x1, y1, x2, y2}); }
  void polygon(const std::vector<std::pair<double, double>>& p) {
    for (size_t i = 0; i < p.size(); ++i)
      add(p[i].first, p[i].second, p[(i + 1) % p.size()].first, p[(i + 1) % p.size()].second);
  }

  // Segments in a box of 1000 x 1000 (times `scale`), so that noded corners
  // stay far apart compared with the merge tolerance.
  void randomSegments(int count, double minLength, double maxLength, double scale = 1) {
    for (int k = 0; k < count; ++k) {
      double x = uniform(0, 1000) * scale, y = uniform(0, 1000) * scale;
      double a = uniform(0, 2 * M_PI), l = uniform(minLength, maxLength) * scale;
      add(x, y, x + l * std::cos(a), y + l * std::sin(a));
    }
  }

  void grid() {
    const int n = 14;
    const double s = 50;
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i < n; ++i) {
        if (coin(0.85)) add(i * s, j * s, (i + 1) * s, j * s);
        if (coin(0.85)) add(j * s, i * s, j * s, (i + 1) * s);
      }
    for (int k = 0; k < 60; ++k) {  // spurs from corners into cells
      double x = integer(0, n) * s, y = integer(0, n) * s;
      double a = uniform(0, 2 * M_PI);
      add(x, y, x + 0.3 * s * std::cos(a), y + 0.3 * s * std::sin(a));
    }
    for (int k = 0; k < 15; ++k) {  // floating islands, some with a spur
      double x = integer(0, n - 1) * s + 0.2 * s, y = integer(0, n - 1) * s + 0.2 * s;
      polygon({{x, y}, {x + 0.4 * s, y}, {x + 0.3 * s, y + 0.5 * s}});
      if (coin(0.5)) add(x, y, x + 0.1 * s, y + 0.1 * s);
    }
    for (int k = 0; k < 10; ++k) {  // triangles hanging inside a cell from its corner
      double x = integer(0, n - 1) * s, y = integer(0, n - 1) * s;
      polygon({{x, y}, {x + 0.4 * s, y + 0.1 * s}, {x + 0.1 * s, y + 0.4 * s}});
    }
  }

  void rings() {
    for (int k = 0; k < 12; ++k) {
      double cx = (k % 4) * 250 + 100, cy = (k / 4) * 250 + 100;
      double r = uniform(60, 100);
      int corners = integer(5, 9);
      std::vector<std::pair<double, double>> outer;
      for (int c = 0; c < corners; ++c) {
        double a = 2 * M_PI * c / corners;
        outer.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
      }
      polygon(outer);
      // A smaller ring touching the outer one at its first corner, another
      // floating inside.
      auto [tx, ty] = outer[0];
      polygon({{tx, ty}, {cx, cy - 0.3 * r}, {cx, cy + 0.3 * r}});
      polygon({{cx - 0.5 * r, cy - 0.1 * r}, {cx - 0.3 * r, cy - 0.1 * r}, {cx - 0.4 * r, cy + 0.2 * r}});
      // A bridge to a small square outside the ring.
      add(tx, ty, tx + 20, ty);
      polygon({{tx + 20, ty}, {tx + 30, ty - 5}, {tx + 40, ty}, {tx + 30, ty + 5}});
      if (coin(0.5)) add(cx - 0.4 * r, cy + 0.2 * r, cx - 0.4 * r, cy + 0.5 * r);  // spur
    }
  }

  std::mt19937 rng_;
  std::vector<Segment> segments_;
};

// A face as the sorted list of its corners.
using FaceKey = std::vector<std::pair<double, double>>;

struct ShapelyResult {
  std::vector<Segment> noded;
  std::map<FaceKey, double> faces;  // face -> area, faces of at most 101 corners
  bool ok = false;
};

bool shapelyAvailable() {
  static const bool available =
      std::system("/usr/bin/python3 -c 'import shapely.ops' >/dev/null 2>&1") == 0;
  return available;
}

ShapelyResult polygonize(const std::vector<Segment>& segments, const std::string& name) {
  ShapelyResult result;
  std::string input = "polygonize_" + name + ".txt";
  {
    std::ofstream out(input);
    out.precision(17);
    for (const Segment& s : segments) out << s.x1 << ' ' << s.y1 << ' ' << s.x2 << ' ' << s.y2 << '\n';
  }
  std::string command =
      "/usr/bin/python3 " QB_SOURCE_DIR "/tests/polygon/polygonize_faces.py " + input;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  std::string text;
  char buffer[4096];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, got);
  result.ok = pclose(pipe) == 0;
  std::remove(input.c_str());
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream in(line);
    std::string kind;
    in >> kind;
    if (kind == "S") {
      Segment s{};
      in >> s.x1 >> s.y1 >> s.x2 >> s.y2;
      result.noded.push_back(s);
    } else if (kind == "F") {
      double area = 0;
      in >> area;
      FaceKey key;
      for (double x, y; in >> x >> y;) key.emplace_back(x, y);
      if (key.size() > static_cast<size_t>(zanthor::kMaxSteps) + 1) continue;
      std::sort(key.begin(), key.end());
      EXPECT_TRUE(result.faces.emplace(key, area).second) << "face twice";
    }
  }
  return result;
}

double ringArea(const zanthor::Loop& loop) {
  double sum = 0;
  for (size_t i = 0; i < loop.size(); ++i) {
    const auto& a = loop[i];
    const auto& b = loop[(i + 1) % loop.size()];
    sum += (a.x - loop[0].x) * (b.y - loop[0].y) - (b.x - loop[0].x) * (a.y - loop[0].y);
  }
  return std::fabs(sum) / 2;
}

class LoopsAgainstPolygonize : public ::testing::TestWithParam<Case> {};

TEST_P(LoopsAgainstPolygonize, SameFacesAndAreas) {
  if (!shapelyAvailable()) GTEST_SKIP() << "python3 with shapely is not available";
  const Case& c = GetParam();
  std::vector<Segment> segments = Generator(c.seed).make(c.arrangement);
  ShapelyResult shapely =
      polygonize(segments, arrangementName(c.arrangement) + std::to_string(c.seed));
  ASSERT_TRUE(shapely.ok);
  ASSERT_FALSE(shapely.noded.empty());

  // The noded segments in a random order and direction.
  std::mt19937 rng(c.seed);
  std::shuffle(shapely.noded.begin(), shapely.noded.end(), rng);
  zanthor::PolygonSet set;
  std::set<std::pair<double, double>> nodes;
  for (const Segment& s : shapely.noded) {
    if (rng() % 2)
      set.addSegment(s.x1, s.y1, 0, s.x2, s.y2, 0, 0, 0);
    else
      set.addSegment(s.x2, s.y2, 0, s.x1, s.y1, 0, 0, 0);
    nodes.emplace(s.x1, s.y1);
    nodes.emplace(s.x2, s.y2);
  }
  // Every node stays a vertex of its own (none closer than the tolerance).
  ASSERT_EQ(set.vertices().size(), nodes.size());

  std::vector<zanthor::Loop> loops = set.findLoops();
  std::map<FaceKey, double> ours;
  for (const zanthor::Loop& loop : loops) {
    FaceKey key;
    for (const auto& v : loop) key.emplace_back(v.x, v.y);
    std::sort(key.begin(), key.end());
    EXPECT_EQ(std::adjacent_find(key.begin(), key.end()), key.end()) << "a corner twice";
    EXPECT_TRUE(ours.emplace(key, ringArea(loop)).second) << "loop reported twice";
  }
  EXPECT_EQ(ours.size(), shapely.faces.size());
  auto describe = [](const FaceKey& key) {
    std::ostringstream text;
    text.precision(17);
    for (const auto& [x, y] : key) text << " (" << x << ", " << y << ")";
    return text.str();
  };
  for (const auto& [key, area] : shapely.faces) {
    auto it = ours.find(key);
    if (it == ours.end())
      ADD_FAILURE() << "face of polygonize not found:" << describe(key);
    else
      EXPECT_NEAR(it->second, area, 1e-9 * std::max(1.0, area)) << describe(key);
  }
  for (const auto& entry : ours)
    if (shapely.faces.count(entry.first) == 0)
      ADD_FAILURE() << "loop that is no face of polygonize:" << describe(entry.first);
}

std::vector<Case> cases() {
  std::vector<Case> out;
  for (Arrangement a : {Arrangement::LongSegments, Arrangement::ShortSegments,
                        Arrangement::GridWithSpurs, Arrangement::TouchingRings})
    for (unsigned seed = 1; seed <= 4; ++seed) out.push_back({a, seed});
  out.push_back({Arrangement::ManySegments, 1});
  return out;
}

INSTANTIATE_TEST_SUITE_P(RandomArrangements, LoopsAgainstPolygonize, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return arrangementName(info.param.arrangement) + "_" +
                                  std::to_string(info.param.seed);
                         });

}  // namespace
