#pragma once
// The news screen (a popup tied to the toggle `News`): a menu of the news
// titles in the player's language with an unread mark on each news not yet
// opened, the selected news' body as HTML rich text with its date and its
// pictures, and the links to the community pages; and the leaderboard
// window (toggle `Leaderboard`), which shows its package's layout only.
//
// Pictures of a news body are fetched only over HTTPS from `imageHosts` and
// only up to `kMaxImageBytes`; the community links are the build's settings
// (none set: a link opens nothing). Main thread only.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/ui/UIService.h"
#include "core/ui/ViewLogic.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Task.h"
#include "social/news/NewsUILogic.h"

namespace loom::ui {
class UILoader;
}

namespace Quillmoor {

struct ResponseUIToggleEvent;

namespace News {
class UI_NewsView;
}
namespace Leaderboard {
class UI_LeaderboardView;
}

class NewsUIViewLogic : public ViewLogic {
public:
    static constexpr size_t kMaxImageBytes = 2 * 1024 * 1024;
    // The hosts news pictures may come from.
    static inline loom::DeviceValue<std::vector<std::string>> imageHosts;
    // Link item name ("discord", "twitter", "instagram") to its page.
    static inline loom::DeviceValue<std::map<std::string, std::string>> communityLinks;

    explicit NewsUIViewLogic(const ScreenInputs& in);

    void CreatePopup(const ViewInfo* viewInfo) override;
    void UpdateNewsListUI();
    void SetNewsMenu();
    void SelectNews(int index);
    void Reset();
    void ResetNewsCell();
    void OnResponseUIToggleEvent(const ResponseUIToggleEvent& e);

    int currentSelectedIndex() const { return _currentSelectedIndex; }
    // Picture tasks still running (tests wait for them).
    int pendingImages() const { return *pendingImages_; }

private:
    static loom::Task<void> LoadImage(std::shared_ptr<loom::ui::UILoader> loader,
                                      std::shared_ptr<int> pending);

    std::shared_ptr<News::UI_NewsView> newsView;
    std::shared_ptr<NewsUILogic> _logic;
    int _currentSelectedIndex = -1;
    std::shared_ptr<int> pendingImages_ = std::make_shared<int>(0);
};

class LeaderboardLogic : public SystemLogic {
public:
    using SystemLogic::SystemLogic;
};

class LeaderboardViewLogic : public ViewLogic {
public:
    explicit LeaderboardViewLogic(const ScreenInputs& in);
    void CreatePopup(const ViewInfo* viewInfo) override;
    void OnResponseUIToggleEvent(const ResponseUIToggleEvent& e);

private:
    std::shared_ptr<LeaderboardLogic> _logic;
    std::shared_ptr<Leaderboard::UI_LeaderboardView> leaderboardView;
};

// Puts the news and leaderboard screens in place of their placeholders; call
// before the screen framework initialises.
void RegisterNewsScreens();

}  // namespace Quillmoor
