/*
 * Runs the emote wheel from hub events: it is shown under the finger, touch moves pick an entry by
 * their direction from that point, and a request event hands the pick to a callback as an index
 * from 0, or -1 for none. The bound object keeps the pick in its buttons' controller pages, so
 * drawing and answering share one state. It reacts only between Init and Reset, which add and
 * remove its subscriptions and touch handler. The static Init works without such an object and
 * looks for the entry under the finger when asked. The last function registers the wheel and the
 * fullscreen map as HUD widgets.
 */
#include "ui/emotes/EmoteWheel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/Log.h"
#include "platform/ui/Controller.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIComponent.h"
#include "platform/ui/UIObject.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UIWidgets.h"
#include "ui/emotes/EmoteEvents.h"
#include "ui/hud/HudServices.h"
#include "ui/minimap/FullscreenMiniMap.h"

namespace Quillmoor {

namespace {
loom::ui::UIObject* Entry(loom::ui::UIObject* wheel, int32_t i) {
    auto* component = dynamic_cast<loom::ui::UIComponent*>(wheel);
    return component ? component->GetChild("emote" + std::to_string(i)) : nullptr;
}
}  // namespace

int32_t UI_EmoteWheel::EntryAt(loom::ui::UIObject* wheel, loom::Vector2 stagePoint) {
    // Asked just after the wheel is hidden: its entries keep their places.
    if (!wheel) return -1;
    for (int32_t i = 0; i < kEntries; ++i)
        if (loom::ui::UIObject* entry = Entry(wheel, i); entry && entry->globalRect().Contains(stagePoint))
            return i;
    return -1;
}

void UI_EmoteWheel::Init(loom::ui::UIObject* wheel, TokenList& tokens, IMessageHub* hub) {
    if (!wheel || !hub) return;
    wheel->SetVisible(false);
    loom::ui::UIObject* shown = wheel;
    tokens.push_back(hub->Subscribe<ShowEmoteWheelEvent>([shown] { shown->SetVisible(true); }));
    tokens.push_back(hub->Subscribe<HideEmoteWheelEvent>([shown] { shown->SetVisible(false); }));
    // The controller asks right after the hide; the finger is read from the
    // stage.
    tokens.push_back(hub->Subscribe<EmoteEvents::RequestCurrentEmoteFromEmoteWheelEvent>(
        [shown](EmoteEvents::RequestCurrentEmoteFromEmoteWheelEvent& e) {
            loom::ui::UIRoot* root = loom::ui::UIRoot::instOrNull();
            const int32_t index = root ? EntryAt(shown, root->touchPosition()) : -1;
            if (e.OnEmoteSelected) e.OnEmoteSelected(index);
        }));
    // The shipped emotes have no pictures of their own: an entry without an
    // icon keeps its layout's look.
    tokens.push_back(
        hub->Subscribe<EmoteEvents::InitEmoteIconsEvent>([shown](EmoteEvents::InitEmoteIconsEvent& e) {
            // An empty list shows every entry; a list of two shows indices 0 and 1 and hides the
            // rest.
            for (int32_t i = 0; i < kEntries; ++i)
                if (loom::ui::UIObject* entry = Entry(shown, i))
                    entry->SetVisible(i < static_cast<int32_t>(e.IconList.size()) || e.IconList.empty());
        }));
    hub->Publish(EmoteEvents::RequestInitEmoteIconsEvent{});
}

// Splits the circle into equal sectors, the first centred on straight up, and returns the index of
// the one that `d` points into. With five buttons, (1, 0) is 90 degrees, shifted by half a sector
// to 126, and lies in sector 1 (above 72, up to 144). (-1, 0) is 270, shifted to 306, and lies in
// sector 4.
int32_t EmoteSectorAt(loom::Vector2 d, int32_t buttons) {
    if (buttons <= 0) return -1;
    // The signed angle from straight up (0, −1), growing clockwise on screen.
    const double length = std::sqrt(static_cast<double>(d.x) * d.x + static_cast<double>(d.y) * d.y);
    // A direction of no length counts as straight up and gives sector 0.
    double angle = 0;
    if (length >= 1e-15) {
        // The clamp keeps rounding from pushing the cosine past 1, where acos has no result.
        const double cosine = std::clamp(-static_cast<double>(d.y) / length, -1.0, 1.0);
        angle = std::acos(cosine) * 180.0 / 3.14159265358979323846;
        // The cosine is the same on both sides of the vertical, so the sign of x tells left from
        // right.
        if (d.x < 0) angle = -angle;
    }
    // Snapped to a thousandth of a degree so that a direction on a sector's
    // edge is not pushed across it by rounding.
    angle = std::round(angle * 1000.0) / 1000.0;
    if (angle < 0) angle += 360;
    const int32_t sector = 360 / buttons;
    // The half-sector shift lets the first sector span both sides of up: with five buttons, 324
    // wraps to 0 and 36 becomes 72, both still sector 0.
    const double g = std::fmod(angle + sector / 2, 360.0);
    for (int32_t i = 0; i < buttons; ++i)
        if (g <= static_cast<double>(360 * (i + 1) / buttons)) return i;
    // The last bound above is 360 and g stays below it, so the loop has already returned by here.
    return buttons - 1;
}

UI_EmoteWheel::UI_EmoteWheel(loom::ui::UIComponent* part) : _view(part) {}

UI_EmoteWheel::~UI_EmoteWheel() {
    // The touch handler captures this object, so it must not outlive it.
    if (_touchMove)
        if (loom::ui::UIRoot* root = loom::ui::UIRoot::instOrNull())
            root->onStageTouchMove.Remove(_touchMove);
}

std::shared_ptr<UI_EmoteWheel> UI_EmoteWheel::Of(loom::ui::UIObject* part) {
    auto* component = dynamic_cast<loom::ui::UIComponent*>(part);
    if (!component) return nullptr;
    // The object is stored in the component's own data, so Init and Reset of the same part meet
    // the same tokens and touch handler. Data of another type is replaced.
    if (auto* bound = std::any_cast<std::shared_ptr<UI_EmoteWheel>>(&component->data)) return *bound;
    auto made = std::make_shared<UI_EmoteWheel>(component);
    component->data = made;
    return made;
}

void UI_EmoteWheel::Init(IMessageHub* messageHub) {
    _hub = messageHub;
    _view->SetVisible(false);
    // Starts fully transparent, so the first showing fades in from nothing.
    _view->SetAlpha(0);
    _emoteButtonList.clear();
    // The children count from 1 but the list from 0: "emote3" is reported as 2. A missing button
    // keeps its place as null, so the others do not shift.
    for (int32_t k = 1; k <= kEntries; ++k)
        _emoteButtonList.push_back(_view->GetChild<loom::ui::UIButton>("emote" + std::to_string(k)));
    if (!messageHub) return;
    _tokenList.push_back(
        messageHub->Subscribe<EmoteEvents::InitEmoteIconsEvent>([this](EmoteEvents::InitEmoteIconsEvent& e) {
            // Only the first icon list is taken; later ones are ignored.
            if (_isIconsSetup) return;
            _isIconsSetup = true;
            SetupEmoteWheelIcons(e.IconList);
        }));
    _tokenList.push_back(messageHub->Subscribe<EmoteEvents::RequestCurrentEmoteFromEmoteWheelEvent>(
        [this](EmoteEvents::RequestCurrentEmoteFromEmoteWheelEvent& e) {
            if (e.OnEmoteSelected) e.OnEmoteSelected(GetCurrentEmote());
        }));
    _tokenList.push_back(messageHub->Subscribe<ShowEmoteWheelEvent>([this] { ShowEmoteWheel(); }));
    _tokenList.push_back(messageHub->Subscribe<HideEmoteWheelEvent>([this] { HideEmoteWheel(); }));
    // Published after the subscriptions, so an answer given during this call finds its handler.
    messageHub->Publish(EmoteEvents::RequestInitEmoteIconsEvent{});
    if (loom::ui::UIRoot* root = loom::ui::UIRoot::instOrNull()) {
        // Init may run again without a Reset; the old handler goes first, so a move is not handled
        // twice.
        if (_touchMove) root->onStageTouchMove.Remove(_touchMove);
        _touchMove = root->onStageTouchMove.Add(
            [this](loom::ui::EventContext& context) { UpdateSelectedEmote(context.inputEvent.position); });
    }
}

void UI_EmoteWheel::Reset(IMessageHub* messageHub) {
    if (_touchMove)
        if (loom::ui::UIRoot* root = loom::ui::UIRoot::instOrNull())
            root->onStageTouchMove.Remove(_touchMove);
    _touchMove = 0;
    // The HUD registration passes null here, which falls back to the hub given to Init.
    if (IMessageHub* hub = messageHub ? messageHub : _hub) hub->Unsubscribe(_tokenList);
    _tokenList.clear();
}

// Scales a stage point to the parent's size: on a 1920 × 1080 root with a 960 × 540 parent, (480,
// 270) becomes (240, 135). Without a root, a parent or a positive root size the point comes back
// unchanged, which also avoids dividing by zero.
loom::Vector2 UI_EmoteWheel::ConvertToRelativeMousePosition(loom::Vector2 stageMousePosition) const {
    loom::ui::UIRoot* root = loom::ui::UIRoot::instOrNull();
    loom::ui::UIObject* parent = _view->parent();
    if (!root || !parent || root->width() <= 0 || root->height() <= 0) return stageMousePosition;
    return {stageMousePosition.x / root->width() * parent->width(),
            stageMousePosition.y / root->height() * parent->height()};
}

void UI_EmoteWheel::SetupEmoteWheelIcons(const std::vector<const Texture2D*>& iconTextureList) {
    loom::Log::Info("Setting up emote wheel icons...");
    for (int32_t k = 0; k < kEntries; ++k)
        _icons[static_cast<size_t>(k)] = k < static_cast<int32_t>(iconTextureList.size())
                                             ? iconTextureList[static_cast<size_t>(k)]
                                             : nullptr;
}

void UI_EmoteWheel::ShowEmoteWheel() {
    // A hide still running would make the wheel invisible when it completes, even though it has
    // just been opened again.
    if (_hideTween && _hideTween->IsPlaying()) _hideTween->Kill();
    _hideTween.reset();
    loom::ui::UIRoot* root = loom::ui::UIRoot::instOrNull();
    // Kept as the origin from which UpdateSelectedEmote measures directions, in the parent's
    // coordinates like the view's position.
    _centerPosition = ConvertToRelativeMousePosition(root ? root->touchPosition() : loom::Vector2());
    _view->SetXY(_centerPosition.x - _view->width() / 2, _centerPosition.y - _view->height() / 2);
    _view->SetVisible(true);
    loom::ui::UIComponent* view = _view;
    loom::tween::To([view] { return view->alpha(); }, [view](float a) { view->SetAlpha(a); }, 1.0f, 0.1f)
        .SetEase(loom::tween::Ease::InOutQuad);
}

// The view stays visible until the fade ends. The pick lies in the button pages, which are not
// changed here, so a request straight after the hide still gets it.
void UI_EmoteWheel::HideEmoteWheel() {
    loom::ui::UIComponent* view = _view;
    _hideTween =
        loom::tween::To([view] { return view->alpha(); }, [view](float a) { view->SetAlpha(a); }, 0.0f, 0.2f)
            .SetEase(loom::tween::Ease::InOutQuad)
            .OnComplete([view] { view->SetVisible(false); });
}

int32_t UI_EmoteWheel::GetCurrentEmote() const {
    for (size_t i = 0; i < _emoteButtonList.size(); ++i) {
        loom::ui::Controller* c =
            _emoteButtonList[i] ? _emoteButtonList[i]->GetController("button") : nullptr;
        if (c && c->selectedPage() == "over") return static_cast<int32_t>(i);
    }
    return -1;
}

void UI_EmoteWheel::UpdateSelectedEmote(loom::Vector2 stageMousePosition) {
    // The check for an empty list also keeps EmoteSectorAt from returning -1, which would be used
    // as an index below.
    if (!_view->visible() || _emoteButtonList.empty()) return;
    const loom::Vector2 p = ConvertToRelativeMousePosition(stageMousePosition);
    const int32_t selected = EmoteSectorAt({p.x - _centerPosition.x, p.y - _centerPosition.y},
                                           static_cast<int32_t>(_emoteButtonList.size()));
    loom::ui::UIButton* chosen = _emoteButtonList[static_cast<size_t>(selected)];
    loom::ui::Controller* chosenState = chosen ? chosen->GetController("button") : nullptr;
    // Moves within the same sector end here, so the pages are not rewritten on each one.
    if (chosenState && chosenState->selectedPage() == "over") return;
    // All buttons go to "up" before one goes to "over", so GetCurrentEmote finds at most one. If
    // the chosen button is missing, none is left over and it returns -1.
    for (auto* b : _emoteButtonList)
        if (loom::ui::Controller* c = b ? b->GetController("button") : nullptr) c->SetSelectedPage("up");
    if (chosenState) chosenState->SetSelectedPage("over");
}

void InstallPresentationHudWidgets() {
    // The wheel keeps its own tokens, so the caller's list is unused and Reset has to do the
    // unsubscribing.
    HudWidgets::Register("EmoteWheel", {[](loom::ui::UIObject* part, TokenList&, IMessageHub* hub) {
                                            if (auto wheel = UI_EmoteWheel::Of(part)) wheel->Init(hub);
                                        },
                                        [](loom::ui::UIObject* part) {
                                            if (auto wheel = UI_EmoteWheel::Of(part)) wheel->Reset(nullptr);
                                        }});
    HudWidgets::Register("FullscreenMiniMap",
                         {[](loom::ui::UIObject* part, TokenList& tokens, IMessageHub* hub) {
                              UI_FullscreenMiniMap::Init(part, tokens, hub);
                          },
                          [](loom::ui::UIObject* part) { UI_FullscreenMiniMap::Reset(part); }});
}

}  // namespace Quillmoor
