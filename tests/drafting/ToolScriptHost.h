#pragma once
// qbhost over a copy of the install tree for the tool-command tests: runs a
// script, keeps the transcript and reads back the saved drawing's entities.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CommandRun.h"
#include "InstallTreeCopy.h"
#include "os/codepage.h"

namespace tool_script {

namespace fs = std::filesystem;

// One entity of a DXF file: its type, layer and the group values the tests
// look at (points 10/11, numbers 40/50/51, text 1), plus every vertex (10/20).
struct DxfEntity {
    std::string type, layer, text;
    double p10[3] = {0, 0, 0}, p11[3] = {0, 0, 0};
    double g40 = 0, g41 = 0, g43 = 0, g50 = 0, g51 = 0;
    std::vector<std::array<double, 2>> vertices;
    std::vector<double> bulges;
};

inline std::vector<DxfEntity> readDxfEntities(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::pair<int, std::string>> pairs;
    std::string code, value;
    while (std::getline(in, code) && std::getline(in, value)) {
        if (!value.empty() && value.back() == '\r') value.pop_back();
        pairs.emplace_back(std::atoi(code.c_str()), value);
    }
    std::vector<DxfEntity> out;
    bool inEntities = false;
    DxfEntity* current = nullptr;
    bool inVertex = false;  // the VERTEX records of a POLYLINE
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const auto& [c, v] = pairs[i];
        if (c == 2 && v == "ENTITIES" && i > 0 && pairs[i - 1].second == "SECTION") inEntities = true;
        if (!inEntities) continue;
        if (c == 0) {
            if (v == "ENDSEC") break;
            if (v == "VERTEX" && current && current->type == "POLYLINE") {
                inVertex = true;
                continue;
            }
            if (v == "SEQEND") continue;
            inVertex = false;
            out.push_back(DxfEntity{});
            current = &out.back();
            current->type = v;
            continue;
        }
        if (!current) continue;
        const double d = std::atof(v.c_str());
        switch (c) {
            case 8: current->layer = os::to_utf8(os::from_gbk(v)); break;
            case 1: current->text = os::to_utf8(os::from_gbk(v)); break;
            case 10:
                if (current->type == "POLYLINE" && !inVertex) break;
                current->p10[0] = d;
                current->vertices.push_back({d, 0});
                current->bulges.push_back(0);
                break;
            case 20:
                if (current->type == "POLYLINE" && !inVertex) break;
                current->p10[1] = d;
                if (!current->vertices.empty()) current->vertices.back()[1] = d;
                break;
            case 30: current->p10[2] = d; break;
            case 11: current->p11[0] = d; break;
            case 21: current->p11[1] = d; break;
            case 31: current->p11[2] = d; break;
            case 40:
                if (!inVertex) current->g40 = d;
                break;
            case 41:
                if (!inVertex) current->g41 = d;
                break;
            case 42:
                if (!current->bulges.empty()) current->bulges.back() = d;
                break;
            case 43: current->g43 = d; break;
            case 50: current->g50 = d; break;
            case 51: current->g51 = d; break;
            default: break;
        }
    }
    return out;
}

struct HostRun {
    int status = -1;
    std::string out;
    std::vector<DxfEntity> entities;

    bool has(const std::string& part) const { return out.find(part) != std::string::npos; }
    std::vector<DxfEntity> ofType(const std::string& type) const {
        std::vector<DxfEntity> r;
        for (const DxfEntity& e : entities)
            if (e.type == type) r.push_back(e);
        return r;
    }
    std::vector<DxfEntity> onLayer(const std::string& layer) const {
        std::vector<DxfEntity> r;
        for (const DxfEntity& e : entities)
            if (e.layer == layer) r.push_back(e);
        return r;
    }
};

class ToolScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("tessary_tool_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        install_ = root_ / "install";
        // The plug-in and the interpreter are copied: they find the modules
        // beside their own files and write module archives there; so is the
        // settings library, which reads and writes Vantrel.xml beside its
        // own file (a link would lead it to the build's tree).
        qb_test::linkInstallTree(install_, {"Tessary.so", "Brivane.so", "Vantrel.so"});
        for (const char* folder : {"config", "registry", "shell"}) fs::create_directories(root_ / folder);
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(root_);
    }

    static std::string quote(const std::string& s) { return qb_test::shellQuote(s); }

    // Runs the script; the drawing is saved as DXF and, with a picture name,
    // as a PNG under build/testenv/drafting_tests/tools/.
    HostRun host(const std::string& script, const std::string& picture = "", const std::string& extra = "") {
        const fs::path file = root_ / "test.scr";
        std::ofstream(file, std::ios::binary) << script;
        const fs::path dxf = root_ / "out.dxf";
        std::string options = "--dxf " + quote(dxf.string());
        if (!picture.empty()) {
            const fs::path pictures = fs::path(QB_TEST_ENV_DIR) / "tools";
            fs::create_directories(pictures);
            options += " --png " + quote((pictures / (picture + ".png")).string());
        }
        const qb_test::CommandResult run = qb_test::runCommand(
            qb_test::hostEnvironment(root_) + quote(QBHOST_FILE) + " --release 16 --install " +
            quote(install_.string()) + " --script " + quote(file.string()) + " " + options + " " + extra + " 2>&1");
        HostRun r;
        r.status = run.status;
        r.out = run.out;
        r.entities = readDxfEntities(dxf);
        return r;
    }

    fs::path root_, install_;
};

// Script lines that draw a line, an arc through three points and a text.
inline std::string line(const std::string& from, const std::string& to) {
    return "LINE\n> point " + from + "\n> point " + to + "\n> none\n";
}
inline std::string arc(const std::string& a, const std::string& b, const std::string& c) {
    return "ARC\n> point " + a + "\n> point " + b + "\n> point " + c + "\n";
}
inline std::string text(const std::string& at, double height, const std::string& value) {
    return "TEXT\n> point " + at + "\n> real " + std::to_string(height) + "\n> real 0\n> string " + value + "\n";
}

inline double distance2d(const double* a, const double* b) { return std::hypot(a[0] - b[0], a[1] - b[1]); }

}  // namespace tool_script
