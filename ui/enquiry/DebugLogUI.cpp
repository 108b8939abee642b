/*
 * Collects log lines from all threads and shows them in an editable text area. A Sink queues each
 * record, and Update drains the queue, puts each line on top of the shared text and copies that
 * text into the area. The text is static, so it outlives any one overlay.
 */
#include "ui/enquiry/DebugLogUI.h"

#if QUILLMOOR_DEVELOPMENT_TOOLS

#include <mutex>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/Screen.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UIText.h"

namespace Quillmoor {

namespace {

std::mutex& TextMutex() {
    static std::mutex m;
    return m;
}

// Touch this only while holding TextMutex.
std::string& SharedText() {
    static std::string text;
    return text;
}

}  // namespace

// Lines may be logged on any thread: they wait here for the next frame.
class DebugLogUI::Sink final : public loom::LogSink {
public:
    void Write(const loom::LogRecord& record) override {
        std::lock_guard lock(mutex_);
        pending_.push_back(record.message);
    }
    std::vector<std::string> Take() {
        std::lock_guard lock(mutex_);
        // Empties the queue in one step, so logging threads are held up only briefly.
        return std::exchange(pending_, {});
    }

private:
    std::mutex mutex_;
    std::vector<std::string> pending_;
};

std::string DebugLogUI::Prepend(std::string_view message, const std::string& log) {
    std::string out;
    out.reserve(message.size() + 1 + log.size());
    out.append(message).append("\n").append(log);
    // Cutting well below the limit avoids a cut on each line: a 100-character message on a
    // 4,950-character log makes 5,051, is cut to 4,000 and leaves room for 1,000 more.
    if (out.size() > kMaxLength) out.resize(kKeptLength);
    return out;
}

std::string DebugLogUI::Text() {
    std::lock_guard lock(TextMutex());
    return SharedText();
}

void DebugLogUI::SetText(std::string text) {
    std::lock_guard lock(TextMutex());
    SharedText() = std::move(text);
}

void DebugLogUI::Log(std::string_view message, std::string_view stackTrace) {
    output_ = std::string(message);
    stack_ = std::string(stackTrace);
    // Held over both read and write so no change is lost. Don't call Text or SetText here: they
    // lock the same non-recursive mutex.
    std::lock_guard lock(TextMutex());
    SharedText() = Prepend(message, SharedText());
}

void DebugLogUI::OnEnable() {
    sink_ = std::make_shared<Sink>();
    loom::Log::AddSink(sink_);
    area_ = std::make_shared<loom::ui::UIInput>();
    area_->SetName("DebugLog");
    // Typing into the area replaces the log.
    area_->onChanged.Add([this] { SetText(area_->text()); });
    loom::ui::UIRoot::inst()->AddChild(area_);
}

void DebugLogUI::OnDisable() {
    if (sink_) loom::Log::RemoveSink(sink_);
    sink_.reset();
    if (area_) area_->RemoveFromParent();
    area_.reset();
}

void DebugLogUI::Update() {
    // area_ is created and released together with sink_, so this check covers both.
    if (!sink_) return;
    for (auto& line : sink_->Take()) Log(line, {});
    area_->SetXY(10, 10);
    area_->SetSize(static_cast<float>(loom::Screen::width() - 10),
                   static_cast<float>(loom::Screen::height() - 10));
    area_->SetText(Text());
}

}  // namespace Quillmoor

#endif
