#pragma once
// The developers' on-screen log: every log line, newest first, in a text
// area over the whole screen that also takes typing. It shows everything that
// is logged, so it exists only in development builds (never the release
// preset, which turns QUILLMOOR_DEVELOPMENT_TOOLS off).

#include <memory>
#include <string>
#include <string_view>

#if QUILLMOOR_DEVELOPMENT_TOOLS
#include "platform/engine/Component.h"

namespace loom::ui {
class UIInput;
}
#endif

namespace Quillmoor {

// Whether this build carries the overlay.
#if QUILLMOOR_DEVELOPMENT_TOOLS
inline constexpr bool kDebugLogAvailable = true;
#else
inline constexpr bool kDebugLogAvailable = false;
#endif

#if QUILLMOOR_DEVELOPMENT_TOOLS

class DebugLogUI : public loom::Component {
public:
    LOOM_COMPONENT(DebugLogUI)
    static constexpr size_t kMaxLength = 5000;
    static constexpr size_t kKeptLength = 4000;

    // `log` with `message` put first; cut to its first 4,000 characters
    // once longer than 5,000.
    static std::string Prepend(std::string_view message, const std::string& log);
    // The text shared by every overlay for the whole run.
    static std::string Text();
    static void SetText(std::string text);

    void Log(std::string_view message, std::string_view stackTrace);
    const std::string& output() const { return output_; }
    loom::ui::UIInput* area() const { return area_.get(); }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    class Sink;
    std::string output_;
    std::string stack_;
    std::shared_ptr<Sink> sink_;
    std::shared_ptr<loom::ui::UIInput> area_;
};

#endif

}  // namespace Quillmoor
