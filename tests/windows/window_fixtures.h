// Window-layout files in a private bundle folder, and the test window
// classes made from them.
#pragma once

#include "platform/resources/Bundle.h"
#include "platform/ui/Toolkit.h"
#include "windows/WindowFader.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// A bundle folder of its own with Contents/Resources/Windows/<id>.ui files.
class PXTestBundle {
public:
    PXTestBundle() {
        char tmpl[] = "/tmp/pelorix-windows-XXXXXX";
        root = mkdtemp(tmpl);
        std::filesystem::create_directories(root + "/Contents/Resources/Windows");
        PXSetBundlePath(root.c_str());
    }
    ~PXTestBundle() {
        PXSetBundlePath(nullptr);
        std::filesystem::remove_all(root);
    }
    void Write(int id, const std::string& text) const {
        std::string path = root + "/Contents/Resources/Windows/" + std::to_string(id) + ".ui";
        FILE* f = std::fopen(path.c_str(), "w");
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
    // A layout and its 'WIND' resource in one file.
    void WriteLayout(int id, const char* classID, const char* bounds,
                     const char* extra = "") const {
        Write(id, std::string("<interface><object class=\"PXWindowLayout\" id=\"") +
                      std::to_string(id) + "\"><property name=\"class-id\">" + classID +
                      "</property><property name=\"wind-id\">" + std::to_string(id) +
                      "</property>" + extra + "</object><object class=\"PXWindowResource\" id=\"" +
                      std::to_string(id) + "\"><property name=\"bounds\">" + bounds +
                      "</property><property name=\"title\">Test</property></object></interface>");
    }
    std::string root;
};

// A fader that counts its completions and can run code in them.
class TestFader : public TCustomWindowFader {
public:
    static constexpr ClassIDT class_ID = FourCC("TFad");
    explicit TestFader(LStream* s) : TCustomWindowFader(s) { ++sLive; }
    ~TestFader() override { --sLive; }
    void FadeFinished() override {
        ++fades;
        if (onFade)
            onFade(this);
    }
    void MoveFinished() override {
        ++moves;
        if (onMove)
            onMove(this);
    }
    void TransitionFinished() override { ++transitions; }
    // Puts a running transition at a point, as if time had brought it there.
    void PutTransitionAt(float point) { mTransitionPoint = point; }
    void ProgressChanged() override {
        ++progressCalls;
        lastProgress = GetProgressValue();
        progress.push_back(lastProgress);
    }
    void DrawSelf() override { ++draws; }
    void FinishCreateSelf() override {
        if (sThrowOnFinish)
            throw ExceptionCode(FourCC("fail"));
    }
    int fades = 0, moves = 0, transitions = 0, progressCalls = 0, draws = 0;
    float lastProgress = -1;
    std::vector<float> progress; // every value reported, in order
    std::function<void(TestFader*)> onFade, onMove;
    static inline int sLive = 0;
    static inline bool sThrowOnFinish = false;
};

inline TestFader* MakeTestFader(int layout, WindowClass cls = kUtilityWindowClass) {
    return static_cast<TestFader*>(MakeCustomWindow(SInt16(layout), nullptr, cls, 0, nullptr));
}
