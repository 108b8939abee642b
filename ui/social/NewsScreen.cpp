/*
 * Runs the news popup and the leaderboard window, and hands the screen framework the factories for
 * both. Opening the news popup asks its logic for the news list; when that arrives the menu is
 * rebuilt and its first button is pressed, and a pressed button goes through SelectNews, which
 * fills the cell and starts a task for each picture in the body. Those tasks share a counter and
 * hold their own loader, so they need nothing from the popup object. Both windows close themselves
 * when an event reports their toggle as not allowed on.
 */
#include "ui/social/NewsScreen.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "core/content/FileService.h"
#include "core/localization/LocalizationData.h"
#include "core/services/AudioService.h"
#include "core/services/Logger.h"
#include "core/ui/UIToggleMediator.h"
#include "generated/ui/Leaderboard.h"
#include "generated/ui/News.h"
#include "platform/engine/Application.h"
#include "platform/engine/Wait.h"
#include "platform/render/Image.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIWidgets.h"

namespace Quillmoor {

using namespace News;

NewsUIViewLogic::NewsUIViewLogic(const ScreenInputs& in)
    : ViewLogic(in.logic, in.hub, in.packageName, in.viewName, in.id),
      _logic(LogicAs<NewsUILogic>(in.logic)) {}

// Works in a fixed order: clear what an earlier opening left, subscribe, switch the toggle on,
// then request the list. Without the view or the logic it logs and stops before any of that, so
// the toggle stays untouched.
void NewsUIViewLogic::CreatePopup(const ViewInfo* viewInfo) {
    ViewLogic::CreatePopup(viewInfo);
    newsView = RootAs<UI_NewsView>();
    if (!newsView || !_logic) {
        Logger::LogError("NewsUIViewLogic: the news view or its logic is missing");
        return;
    }
    Reset();
    // Must go back to -1 before the list arrives: a 0 left from an earlier opening would make
    // SelectNews(0) return early and leave the freshly emptied cell blank.
    _currentSelectedIndex = -1;
    if (messageHub) {
        // Subscribed before ToggleOn below, so an answer published during that call is heard as
        // well.
        tokenList.push_back(messageHub->Subscribe<ResponseUIToggleEvent>(
            [this](ResponseUIToggleEvent& e) { OnResponseUIToggleEvent(e); }));
    }
    newsView->m_BackButton->onClick.Add([this] {
        AudioService::PostButtonCloseEvent();
        CallRemoveSelf();
    });
    newsView->m_Loading->SetVisible(true);
    UIToggleMediator::ToggleOn(EUIToggle::News);
    // The callbacks may come after the popup is gone. They hold the view weakly, so they neither
    // keep it alive nor touch this or the view once it has expired.
    std::weak_ptr<UI_NewsView> view = newsView;
    _logic->TryFetchNewsList(
        [this, view] {
            if (!view.expired()) UpdateNewsListUI();
        },
        [view] {
            if (auto v = view.lock()) v->m_Loading->SetVisible(false);
        });
    newsView->m_SocialMediaList->onClickItem.Add([](loom::ui::EventContext& context) {
        // The pointer form of any_cast gives null on another type instead of throwing. The match
        // is exact: the data must be held as a UIObject*, not as a pointer to a derived class.
        auto* const* held = std::any_cast<loom::ui::UIObject*>(&context.data);
        loom::ui::UIObject* item = held ? *held : nullptr;
        if (!item) return;
        const auto& links = communityLinks.Get();
        // The clicked item's name is the key, so renaming an item in the package breaks its link.
        // A name without an entry does nothing.
        auto it = links.find(item->name());
        if (it != links.end() && !it->second.empty()) loom::Application::OpenURL(it->second);
    });
}

// Needs newsView to be set. Clearing the back button's handlers keeps a second opening on the same
// view from closing twice on one press.
void NewsUIViewLogic::Reset() {
    newsView->m_NewsCell->m_ScrollContent->RemoveChildrenToPool();
    newsView->m_BackButton->onClick.Clear();
}

// The date is not cleared here; SelectNews overwrites it before it shows the cell again.
void NewsUIViewLogic::ResetNewsCell() {
    newsView->m_NewsCell->m_ScrollContent->RemoveChildrenToPool();
    newsView->m_NewsCell->m_title->SetText("");
}

void NewsUIViewLogic::OnResponseUIToggleEvent(const ResponseUIToggleEvent& e) {
    if (e.UIToggle == EUIToggle::News && !e.CanToggleOn) CallRemoveSelf();
}

// With no news the menu stays hidden and nothing is pressed, but the loading mark still goes away.
void NewsUIViewLogic::UpdateNewsListUI() {
    SetNewsMenu();
    auto* menu = newsView->m_NewsMenu;
    if (menu->numChildren() > 0) {
        if (auto* first = dynamic_cast<loom::ui::UIButton*>(menu->GetChildAt(0))) first->FireClick(true);
    }
    newsView->m_Loading->SetVisible(false);
}

// The menu is hidden while it is rebuilt and shown again only if it got at least one button.
void NewsUIViewLogic::SetNewsMenu() {
    auto* menu = newsView->m_NewsMenu;
    menu->SetVisible(false);
    menu->RemoveChildrenToPool();
    const auto& news = _logic->CurrentLocaleNewsData();
    if (!news) return;
    for (const auto& item : *news) {
        auto* button = dynamic_cast<UI_NewsButton*>(menu->AddItemFromPool());
        if (!button) continue;
        button->SetTitle(item.Title);
        // The date is the key of the read mark, here and in ReadNews below, so two news with the
        // same date share it.
        button->m_Unread->SetVisible(!_logic->HasNewsBeenRead(item.Date));
        const int64_t date = item.Date;
        // Set, not Add: the button comes from a pool and would otherwise keep the handler of the
        // news it showed before. The date is copied because the handler outlives this loop, and
        // the index is looked up at the time of the press.
        button->onClick.Set([this, menu, button, date] {
            SelectNews(menu->GetChildIndex(button));
            button->m_Unread->SetVisible(false);
            _logic->ReadNews(date);
        });
    }
    if (menu->numChildren() > 0) menu->SetVisible(true);
}

// Pressing the selected news again returns at once, which avoids rebuilding the body and loading
// its pictures anew. The cell is hidden while it is filled. With three news the valid indexes are
// 0 to 2; a 3 or a -1 is logged and leaves the cell empty and hidden.
void NewsUIViewLogic::SelectNews(int index) {
    if (_currentSelectedIndex >= 0 && index == _currentSelectedIndex) return;
    auto* cell = newsView->m_NewsCell;
    ResetNewsCell();
    cell->SetVisible(false);
    const auto& news = _logic->CurrentLocaleNewsData();
    if (!news || index < 0 || static_cast<size_t>(index) >= news->size()) {
        Logger::LogError("SelectNews(): index out of range!");
        return;
    }
    const auto& item = (*news)[static_cast<size_t>(index)];
    auto* body = dynamic_cast<UI_RichText*>(cell->m_ScrollContent->AddItemFromPool());
    cell->m_title->SetText(item.Title);
    cell->m_Date->SetText(NewsUILogic::DateText(
        Localization::LocalizationData::GetLocaleString("UILocalization", "Date"), item.Date));
    _currentSelectedIndex = index;
    if (body) {
        // The text is set before the elements are read, because the image elements come from
        // parsing that text.
        auto* rich = dynamic_cast<loom::ui::UIRichText*>(body->m_richContent);
        body->m_richContent->SetText(item.Content);
        if (rich) {
            for (const auto& element : rich->htmlElements()) {
                if (element.type != loom::ui::UIRichText::HtmlElement::Type::Image) continue;
                // Raised before the task starts, since the task lowers it once at its end. The
                // task is not awaited, so the text shows before its pictures.
                ++*pendingImages_;
                LoadImage(element.loader, pendingImages_);
            }
        }
    }
    cell->SetVisible(true);
}

// Static, with both pointers taken by value: the coroutine keeps its loader and the counter alive
// by itself, even if the screen closes while it waits.
loom::Task<void> NewsUIViewLogic::LoadImage(std::shared_ptr<loom::ui::UILoader> loader,
                                            std::shared_ptr<int> pending) {
    // Lowers the counter in its destructor, so each early return below, and an exception too, is
    // counted as finished.
    struct Done {
        std::shared_ptr<int> pending;
        ~Done() { --*pending; }
    } done{pending};
    co_await loom::NextFrame();
    const std::string url = loader->url();
    // Checked before any request goes out: the address comes from the news text, not from the
    // build's settings.
    if (!DownloadHelper::IsTrustedHttpsUrl(url, imageHosts.Get())) {
        Logger::LogWarning(
            "Failed to download texture. Reason: the picture is not on a trusted HTTPS host: " + url);
        co_return;
    }
    auto fetching = DownloadHelper::GetRemoteTexture(url);
    std::optional<std::string> bytes = co_await fetching;
    co_await loom::NextFrame();
    // The body was replaced or the screen closed meanwhile: nothing to feed.
    if (!bytes || loader->isDisposed()) co_return;
    // Exactly 2 * 1024 * 1024 = 2097152 bytes still pass; one more is refused.
    if (bytes->size() > kMaxImageBytes) {
        Logger::LogWarning("Failed to download texture. Reason: the picture is larger than the limit: " +
                           url);
        co_return;
    }
    // The size is read from the bytes before they are moved into the texture, and bytes that give
    // no size never reach the loader.
    const auto size = loom::render::ReadImageSize(*bytes);
    if (!size) {
        Logger::LogWarning("Failed to download texture. Reason: not a picture: " + url);
        co_return;
    }
    loader->SetTexture(std::make_shared<loom::ui::Texture>(loom::ui::Texture{
        url, size->width, size->height, std::make_shared<const std::string>(std::move(*bytes))}));
}

LeaderboardViewLogic::LeaderboardViewLogic(const ScreenInputs& in)
    : ViewLogic(in.logic, in.hub, in.packageName, in.viewName, in.id),
      _logic(LogicAs<LeaderboardLogic>(in.logic)) {}

void LeaderboardViewLogic::CreatePopup(const ViewInfo* viewInfo) {
    ViewLogic::CreatePopup(viewInfo);
    leaderboardView = RootAs<Leaderboard::UI_LeaderboardView>();
    if (messageHub) {
        tokenList.push_back(messageHub->Subscribe<ResponseUIToggleEvent>(
            [this](ResponseUIToggleEvent& e) { OnResponseUIToggleEvent(e); }));
    }
    // The button only switches the toggle off; the window itself is removed when
    // OnResponseUIToggleEvent hears of it.
    if (leaderboardView)
        leaderboardView->m_BackButton->onClick.Add(
            [] { UIToggleMediator::ToggleOff(EUIToggle::Leaderboard); });
    UIToggleMediator::ToggleOn(EUIToggle::Leaderboard);
}

void LeaderboardViewLogic::OnResponseUIToggleEvent(const ResponseUIToggleEvent& e) {
    if (e.UIToggle == EUIToggle::Leaderboard && !e.CanToggleOn) CallRemoveSelf();
}

void RegisterNewsScreens() {
    // The build's settings: the hosts of news pictures (comma-separated) and
    // the three community pages.
    auto setting = [](const char* name) {
        // getenv gives null for an unset name, and building a std::string from null is undefined,
        // so unset and empty both become "".
        const char* value = std::getenv(name);
        return std::string(value ? value : "");
    };
    std::vector<std::string> hosts;
    std::string list = setting("QUILLMOOR_NEWS_IMAGE_HOSTS");
    // Splits at commas and drops empty entries; spaces are kept. For "a,,b" start goes 0, 2, 3, 5
    // and the hosts are "a" and "b". An empty setting takes one pass and adds nothing.
    for (size_t start = 0; start <= list.size();) {
        const size_t comma = std::min(list.find(',', start), list.size());
        if (comma > start) hosts.push_back(list.substr(start, comma - start));
        start = comma + 1;
    }
    NewsUIViewLogic::imageHosts = std::move(hosts);
    std::map<std::string, std::string> links;
    for (auto [name, key] : {std::pair{"discord", "QUILLMOOR_COMMUNITY_DISCORD_URL"},
                             std::pair{"twitter", "QUILLMOOR_COMMUNITY_TWITTER_URL"},
                             std::pair{"instagram", "QUILLMOOR_COMMUNITY_INSTAGRAM_URL"}}) {
        // Unset pages are left out of the map, so their items find no link when clicked.
        if (auto url = setting(key); !url.empty()) links[name] = url;
    }
    NewsUIViewLogic::communityLinks = std::move(links);
    // The logic made here is the one the view's constructor casts back with LogicAs, so the two
    // factories must stay a matching pair.
    UIService::SetLogicFactory("NewsUILogic", [](UserRuntimeData* data, IMessageHub* hub, InventoryManager*) {
        return std::make_shared<NewsUILogic>(data, hub);
    });
    UIService::SetViewLogicFactory(
        EViewLogicID::News, [](const ScreenInputs& in) { return std::make_shared<NewsUIViewLogic>(in); });
    UIService::SetLogicFactory("LeaderboardLogic",
                               [](UserRuntimeData* data, IMessageHub* hub, InventoryManager*) {
                                   return std::make_shared<LeaderboardLogic>(data, hub);
                               });
    UIService::SetViewLogicFactory(EViewLogicID::Leaderboard, [](const ScreenInputs& in) {
        return std::make_shared<LeaderboardViewLogic>(in);
    });
}

}  // namespace Quillmoor
