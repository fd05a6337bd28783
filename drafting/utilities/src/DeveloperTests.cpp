// Developer test commands: loop centres from lines, pipe weights from a text
// table, layers for lines from nearby labels, and a node and element listing
// of a line model.
#include <algorithm>
#include <cmath>
#include <cwchar>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "EntityAccess.h"
#include "Morvask.h"
#include "PolygonLoops.h"
#include "ToolCommandList.h"
#include "os/codepage.h"
#include "os/file.h"
#include "os/number_text.h"
#include "os/shell_folder.h"

namespace tessary {

namespace {

// Length passed to TextString; the buffer in textRecord is one element longer than this and starts
// zeroed.
constexpr int kTextChars = 299;

// Plain point used for polygon loop vertices, text positions and line-model nodes.
struct P3 {
    double x = 0, y = 0, z = 0;
};

// Orders points by X, then Y, then Z, values within 1e-6 counting as equal.
bool pointLess(const P3& a, const P3& b) {
    if (std::fabs(a.x - b.x) > 1e-6) return a.x < b.x;
    if (std::fabs(a.y - b.y) > 1e-6) return a.y < b.y;
    if (std::fabs(a.z - b.z) > 1e-6) return a.z < b.z;
    // Points equal on all three axes within the tolerance are equivalent, so a std::set ordered
    // this way keeps only the first of them.
    return false;
}

// The number of the first node within squared distance 1e-6 of `p` (from 1),
// 0 when there is none.
int nodeNumber(const std::vector<P3>& nodes, const P3& p) {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const double dx = nodes[i].x - p.x, dy = nodes[i].y - p.y, dz = nodes[i].z - p.z;
        if (dx * dx + dy * dy + dz * dz <= 1e-6) return static_cast<int>(i + 1);
    }
    return 0;
}

// Vertices of the loop being reported. The polygon callback takes no user data, so the loop in
// progress is kept here between calls.
std::vector<P3> g_loopVertices;

// Called by PolygonSetGetPolygon: event 1 adds a vertex, event 0 ends the loop, and other events
// are ignored. A loop with more than two vertices gets a line from its vertex average to each
// vertex; for example, the triangle (0,0,0), (3,0,0), (0,3,0) has centre (1,1,0) and gets three
// lines.
void testCellCallback(int event, double x, double y, double z, int) {
    if (event == 1) {
        g_loopVertices.push_back({x, y, z});
    } else if (event == 0) {
        if (g_loopVertices.size() > 2) {
            P3 centre;
            for (const P3& p : g_loopVertices) centre.x += p.x, centre.y += p.y, centre.z += p.z;
            const double n = static_cast<double>(g_loopVertices.size());
            const double c[3] = {centre.x / n, centre.y / n, centre.z / n};
            for (const P3& p : g_loopVertices) {
                const double v[3] = {p.x, p.y, p.z};
                AppendEntityToCurDbs1(LineCreate(c, v));
            }
        }
        // Cleared at every loop end, so the vertices of a loop with one or two vertices are not
        // carried into the next loop.
        g_loopVertices.clear();
    }
}

struct TextRecord {
    P3 point;
    std::wstring text;
};

// The point is the text position for default-aligned text and the alignment point otherwise.
TextRecord textRecord(DbObjectHandle text) {
    TextRecord r;
    double p[3];
    if (TextIsDefaultAlignment(text)) TextPosition(text, p);
    else TextAlignmentPoint(text, p);
    r.point = {p[0], p[1], p[2]};
    wchar_t buffer[kTextChars + 1] = {0};
    TextString(text, buffer, kTextChars);
    r.text = buffer;
    return r;
}

}  // namespace

// Adds every selected line as an edge of a new polygon set. The set reports its loops to
// testCellCallback, which draws the centre lines, and then the set is deleted. Non-lines and
// entities that fail to open are skipped.
void cmdMyTest() {
    ToolSelection selection;
    if (!selection.select()) return;
    PolygonSetHandle set = PolygonSetCreate();
    for (long i = 0; i < selection.size(); ++i) {
        OpenObject line(selection.openAt(i, true));
        if (!line || !isKind(line.get(), typeDbLine)) continue;
        double s[3], e[3];
        LineStartPoint(line.get(), s);
        LineEndPoint(line.get(), e);
        PolygonSetAddEdge(set, s[0], s[1], s[2], e[0], e[1], e[2], 0, 0);
    }
    PolygonSetGetPolygon(set, testCellCallback);
    PolygonSetDelete(set);
}

void cmdMyTest2() {
    std::vector<TextRecord> records;
    {
        ToolSelection selection;
        if (!selection.select()) return;
        for (long i = 0; i < selection.size(); ++i) {
            OpenObject text(selection.openAt(i, false));
            if (text && isKind(text.get(), typeDbText)) records.push_back(textRecord(text.get()));
        }
    }
    // The texts are read as tables of five columns each, so the text count must be a nonzero
    // multiple of five.
    if (records.empty() || records.size() % 5 != 0) {
        qbPrintf(L"\ntes.size()不是5的倍数:%d", static_cast<int>(records.size()));
        return;
    }
    // After sorting by X, a text whose X differs by more than 300 from the previous text starts a
    // new column; within a column the texts run by Y.
    std::stable_sort(records.begin(), records.end(),
                     [](const TextRecord& a, const TextRecord& b) { return pointLess(a.point, b.point); });
    qbPrintf(L"\ntes.size():%d", static_cast<int>(records.size()));
    std::vector<std::vector<TextRecord>> columns;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (i == 0 || std::fabs(records[i].point.x - records[i - 1].point.x) > 300) columns.emplace_back();
        columns.back().push_back(records[i]);
    }
    if (columns.empty() || columns.size() % 5 != 0) {
        qbPrintf(L"\nallTes.size()不是5的倍数:%d", static_cast<int>(columns.size()));
        return;
    }
    qbPrintf(L"\nallTes.size():%d", static_cast<int>(columns.size()));
    // Each run of five neighbouring columns is one table. The first column is not read. Columns
    // two to four give the size text, the length and the quantity, and column five gives the
    // points for the weights, so those four columns must have equal counts.
    for (std::size_t g = 0; g < columns.size(); g += 5) {
        const auto& c1 = columns[g + 1];
        const auto& c2 = columns[g + 2];
        const auto& c3 = columns[g + 3];
        const auto& c4 = columns[g + 4];
        if (c1.empty() || c1.size() != c2.size() || c1.size() != c3.size() || c1.size() != c4.size()) {
            qbPrintf(L"\n大小不同:i==%d--%d,%d,%d,%d", static_cast<int>(g), static_cast<int>(c1.size()),
                     static_cast<int>(c2.size()), static_cast<int>(c3.size()), static_cast<int>(c4.size()));
            continue;
        }
        for (std::size_t r = 0; r < c1.size(); ++r) {
            std::vector<std::wstring> parameters;
            // The size text is read as two numbers split at 'x', such as "100x5", taken as
            // diameter and thickness.
            split_vector(parameters, c1[r].text, L'x');
            if (parameters.size() != 2) {
                qbPrintf(L"\nsec_param.size()!=2:%d--%ls", static_cast<int>(r), c1[r].text.c_str());
                continue;
            }
            const double radius = lexical_cast<double>(parameters[0], 0.0) / 2;
            const double thickness = lexical_cast<double>(parameters[1], 0.0);
            // Ring area from the outer and inner radius, times the constant, 7850 and 1e-6.
            // Example: "100x5" gives radius 50 and thickness 5, so the area is 2500 - 2025 = 475
            // and the weight is about 11.71 per metre. With length text 2000 (2 m) and quantity 3,
            // the total is about 70.29.
            const double perMetre =
                (radius * radius - (radius - thickness) * (radius - thickness)) * 3.141592653589193 * 7850 * 1e-6;
            const double lengthM = lexical_cast<double>(c2[r].text, 0.0) * 0.001;
            const double quantity = lexical_cast<double>(c3[r].text, 0.0);
            // Texts that are not numbers a weight can be made of ("inf",
            // "1e308" ...) give no weight text.
            const double total = quantity * lengthM * perMetre;
            if (!std::isfinite(total) || std::fabs(total) > 1e15) {
                qbPrintf(L"\n数值无效:%d--%ls", static_cast<int>(r), c1[r].text.c_str());
                continue;
            }
            // Written with two decimals (70.29 in the example) at the point of the matching text
            // in column five.
            const std::wstring weight = *os::decimal_wtext(total, os::Decimals{2});
            const double at[3] = {c4[r].point.x, c4[r].point.y, c4[r].point.z};
            AppendEntityToCurDbs1(TextCreate2(at, weight.c_str(), nullObjectId, 100, 0));
        }
    }
}

// Gives each selected line the layer named by the first two characters of the nearest unused text
// label.
void cmdMyTest3() {
    struct Label {
        P3 point;
        std::wstring name;
    };
    // The lines stay open in this vector after the selection is released, so their layers can
    // still be set below.
    std::vector<OpenObject> lines;
    std::vector<Label> labels;
    ToolSelection selection;
    if (!selection.select()) return;
    for (long i = 0; i < selection.size(); ++i) {
        OpenObject entity(selection.openAt(i, true));
        if (!entity) continue;
        if (isKind(entity.get(), typeDbLine)) {
            lines.push_back(std::move(entity));
        } else if (isKind(entity.get(), typeDbText)) {
            TextRecord r = textRecord(entity.get());
            // Z is set to 0; the distances below use only X and Y.
            r.point.z = 0;
            labels.push_back({r.point, r.text.substr(0, 2)});
        }
    }
    selection.release();
    qbPrintf(L"\nText:%d,Line:%d", static_cast<int>(labels.size()), static_cast<int>(lines.size()));
    for (OpenObject& line : lines) {
        double s[3], e[3];
        LineStartPoint(line.get(), s);
        LineEndPoint(line.get(), e);
        const double mx = (s[0] + e[0]) / 2, my = (s[1] + e[1]) / 2;
        // Only labels closer than 5000 to the line's midpoint count. On equal distances the
        // earlier label wins, because the test is strict.
        double best = 5000;
        std::size_t found = labels.size();
        for (std::size_t k = 0; k < labels.size(); ++k) {
            const double d = std::hypot(labels[k].point.x - mx, labels[k].point.y - my);
            if (d < best) {
                best = d;
                found = k;
                qbPrintf(L"\nDist:%.3lf", d);
            }
        }
        if (found == labels.size()) continue;
        const std::wstring name = labels[found].name;
        // A used label is removed, so each label names at most one line, and lines earlier in the
        // selection choose first.
        labels.erase(labels.begin() + static_cast<long>(found));
        qbPrintf(L"\n层:%ls", name.c_str());
        // A missing layer is added. The id cell frees the layer id after it is set.
        IdCell layer(findOrAddLayer(name, CurrentDataBase()));
        if (layer) EntitySetLayerId(line.get(), layer.get());
    }
}

// Writes the selected lines as a numbered node list followed by a list of element node pairs.
void cmdMyTest4() {
    // A point is new when the ordered set (values within 1e-6 counting as
    // equal) does not hold it; a known point takes the number of the first
    // node near it, which may be another than the one the set found.
    std::vector<P3> nodes;
    std::set<P3, bool (*)(const P3&, const P3&)> known(pointLess);
    std::vector<std::pair<int, int>> elements;
    {
        ToolSelection selection;
        if (!selection.select()) return;
        for (long i = 0; i < selection.size(); ++i) {
            OpenObject line(selection.openAt(i, true));
            if (!line || !isKind(line.get(), typeDbLine)) continue;
            double ends[2][3];
            LineStartPoint(line.get(), ends[0]);
            LineEndPoint(line.get(), ends[1]);
            int n[2] = {0, 0};
            for (int k = 0; k < 2; ++k) {
                const P3 p{ends[k][0], ends[k][1], ends[k][2]};
                if (known.insert(p).second) {
                    nodes.push_back(p);
                    // Nodes are numbered from 1 in order of first appearance. For example, lines
                    // (0,0)-(1,0) and (1,0)-(1,1) give nodes 1, 2, 3 and elements "1 2" and "2 3".
                    n[k] = static_cast<int>(nodes.size());
                } else {
                    n[k] = nodeNumber(nodes, p);
                }
            }
            // An element is kept only when both of its ends got a node number.
            if (n[0] && n[1]) elements.emplace_back(n[0], n[1]);
        }
    }
    // The listing goes to a file of its own in the user's documents folder.
    const std::filesystem::path folder = os::documents_folder();
    if (folder.empty()) return;
    const std::filesystem::path file = folder / "qbMyTest4.txt";
    std::ostringstream out;
    // Z is written as 0 whatever the node's Z is; a blank line separates the nodes from the
    // elements.
    for (const P3& p : nodes) out << p.x << ' ' << p.y << " 0\n";
    out << '\n';
    for (const auto& e : elements) out << e.first << ' ' << e.second << '\n';
    // A failed write ends the command without a message, as a missing folder does; on success the
    // file's path is printed.
    if (!os::write_file(file, out.str())) return;
    printText(L"\n" + os::from_utf8(file.string()));
}

}  // namespace tessary
