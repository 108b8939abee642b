// The screen atlas: every full-screen item of the shipped UI packages drawn in
// an off-screen window at the phone design size (1136 x 640) and at 1920 x
// 1080, one PNG each, and a report of what a player could not read or press:
//
//   untitled   a pressable button with no title, no icon, no text and no
//              picture of its own (a touch area over its parent's title, or
//              a "tap anywhere" area laid over a text beside it, counts as
//              titled)
//   overflow   text wider or taller than the box that holds it
//   overlap    two pressable buttons over each other (neither inside the other)
//   picture    a picture reference that resolves to no drawn picture, and a
//              picture a package declares without a drawing of the art set
//
//   quillmoor_screen_atlas <output folder> [<screen or package name>...]
//
// The screens are made from the streaming assets next to the executable, so
// the art build's pictures are the ones checked. The exit code is 1 when any
// screen has a finding, 2 when the window or the content cannot be opened.
// The report (report.txt) lists every screen with its findings.

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/localization/LocalizationSettings.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIPackage.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIWidgets.h"
#include "platform/window/Client.h"
#include "platform/window/Pictures.h"

namespace {

namespace fs = std::filesystem;
using loom::ui::UIObject;

// Loads the shipped UI packages, builds each phone-sized screen at two window sizes, saves its
// picture and checks its object tree for faults a player would notice. ShippedScreens picks the
// screens from the layout files, and main then sets up a new engine, package set and window for
// each size. For each screen main draws first, then lets a new Checker walk the tree and compare
// the buttons it gathered, and last adds the pictures that the drawing found missing. Findings go
// to the report and the console, and their count decides the exit code.
struct Screen {
    std::string package;
    std::string item;
};

// An axis-aligned rectangle in stage coordinates, with x0, y0 as the top left corner and x1, y1 as
// the bottom right.
struct Box {
    float x0, y0, x1, y1;
    // Gives the shared area. Boxes spanning x 0 to 10 and 8 to 20, both y 0 to 10, share 2 x 10 =
    // 20. Boxes that only touch have a width or height of 0 and give 0. Both signs are tested,
    // since two negative sides would multiply to a positive area.
    float Overlap(const Box& o) const {
        const float w = std::min(x1, o.x1) - std::max(x0, o.x0), h = std::min(y1, o.y1) - std::max(y0, o.y0);
        return w > 0 && h > 0 ? w * h : 0.0f;
    }
    // Edges count as inside, so two equal boxes contain each other.
    bool Contains(const Box& o) const { return o.x0 >= x0 && o.y0 >= y0 && o.x1 <= x1 && o.y1 <= y1; }
};

Box BoxOf(const UIObject& o) {
    // Stage coordinates: the object's origin through its parents, scaled.
    float x = 0, y = 0, sx = 1, sy = 1;
    std::vector<const UIObject*> chain;
    for (const UIObject* p = &o; p; p = p->parent()) chain.push_back(p);
    // Runs from the outermost parent inwards. Each position is scaled by the parents only, so the
    // object's own scale is multiplied in after its position is added. With a parent at x 100 and
    // scale 2, a child at x 10 and 30 wide starts at 100 + 10 * 2 = 120 and ends at 120 + 30 * 2 =
    // 180.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        x += (*it)->x() * sx;
        y += (*it)->y() * sy;
        sx *= (*it)->scale().x;
        sy *= (*it)->scale().y;
    }
    return {x, y, x + o.width() * sx, y + o.height() * sy};
}

// Builds a name such as Panel/Row/Close for the report. The climb stops below the screen, whose
// own name already heads the findings.
std::string PathOf(const UIObject& o, const UIObject& screen) {
    std::string path = o.name().empty() ? "(unnamed)" : o.name();
    for (const UIObject* p = o.parent(); p && p != &screen; p = p->parent())
        path = (p->name().empty() ? "(unnamed)" : p->name()) + "/" + path;
    return path;
}

// Whether anything under `o` shows a text or a picture. A frame (a
// nine-slice picture) is the button's look, not what it is for.
bool ShowsSomething(const UIObject& o) {
    // A hidden object hides its whole subtree, so nothing below it can count as a title.
    if (!o.displayed()) return false;
    if (auto* t = dynamic_cast<const loom::ui::UITextField*>(&o); t && !t->text().empty()) return true;
    if (auto* i = dynamic_cast<const loom::ui::UIImage*>(&o); i && i->packageItem())
        return !i->packageItem()->hasScale9();
    if (auto* l = dynamic_cast<const loom::ui::UILoader*>(&o); l && (!l->url().empty() || l->texture()))
        return true;
    if (auto* c = dynamic_cast<const loom::ui::UIComponent*>(&o))
        for (int k = 0; k < c->numChildren(); ++k)
            if (ShowsSomething(*c->GetChildAt(k))) return true;
    return false;
}

// Collects the findings of one screen. The screen pointer must be set before Walk, because PathOf
// is given what it points to. The buttons are held as plain pointers into the tree, so a Checker
// must not be used after its screen is disposed.
struct Checker {
    const UIObject* screen = nullptr;
    std::vector<std::string> findings;
    std::vector<std::pair<const loom::ui::UIButton*, Box>> pressables;

    // Visits a parent before its children and leaves out hidden or fully transparent subtrees.
    // Buttons are also descended into, so their labels get the text checks and a button nested in
    // another is recorded too.
    void Walk(const UIObject& o) {
        if (!o.displayed() || o.alpha() <= 0.0f) return;
        if (auto* b = dynamic_cast<const loom::ui::UIButton*>(&o);
            b && o.touchable() && o.width() > 0 && o.height() > 0) {
            pressables.push_back({b, BoxOf(o)});
            bool titled = !b->title().empty() || !b->icon().empty() || ShowsSomething(o);
            // A touch area laid over its parent's own title or picture.
            if (!titled && o.parent() && o.parent() != screen) {
                const Box mine = BoxOf(o), theirs = BoxOf(*o.parent());
                // The button has shown nothing itself by now, so a true answer comes from
                // something else under the parent.
                if (mine.Contains(theirs) || theirs.Contains(mine)) titled = ShowsSomething(*o.parent());
            }
            // A "tap anywhere" area over the text that tells the player to tap.
            if (!titled)
                if (auto* parent = dynamic_cast<const loom::ui::UIComponent*>(o.parent()))
                    for (int k = 0; k < parent->numChildren() && !titled; ++k) {
                        const UIObject* sibling = parent->GetChildAt(k);
                        auto* text = dynamic_cast<const loom::ui::UITextField*>(sibling);
                        // The whole text has to lie within the button's box; a text that sticks
                        // out does not title it. The loop ends at the first match.
                        titled = sibling != &o && text && sibling->displayed() && !text->text().empty() &&
                                 BoxOf(o).Contains(BoxOf(*sibling));
                    }
            if (!titled) findings.push_back("untitled " + PathOf(o, *screen));
        }
        if (auto* t = dynamic_cast<const loom::ui::UITextField*>(&o); t && !t->text().empty()) {
            // Together with the + 2 below, the limit is the box size less both gutters plus 1, so
            // a text may exceed the inner room by one unit before it is reported. A field 100 wide
            // is reported once its text is wider than 101 - 2 * kGutter.
            const float room = 2 * loom::ui::UITextField::kGutter + 1.0f;
            // Only a side that does not grow with its text can overflow. Both sides are checked
            // for None, neither for Both, and the width alone for other modes.
            const bool fixedWidth = t->autoSize() != loom::ui::AutoSizeType::Both;
            const bool fixedHeight = t->autoSize() == loom::ui::AutoSizeType::None;
            if ((fixedWidth && t->textWidth() > o.width() - room + 2) ||
                (fixedHeight && t->textHeight() > o.height() - room + 2))
                findings.push_back("overflow " + PathOf(o, *screen) + " \"" + t->text().substr(0, 40) +
                                   "\" (" + std::to_string(static_cast<int>(std::ceil(t->textWidth()))) +
                                   " x " + std::to_string(static_cast<int>(std::ceil(t->textHeight()))) +
                                   " in " + std::to_string(static_cast<int>(o.width())) + " x " +
                                   std::to_string(static_cast<int>(o.height())) + ")");
        }
        // A loader is reported only when every way to resolve its address has failed. Reading a
        // picture by path comes last, so it is tried only when there is no component and no
        // package item.
        if (auto* l = dynamic_cast<const loom::ui::UILoader*>(&o);
            l && !l->url().empty() && !l->component() && !loom::ui::UIPackage::GetItemByURL(l->url()) &&
            !loom::window::Pictures::ReadPathPicture(l->url()))
            findings.push_back("picture " + PathOf(o, *screen) + " names " + l->url() +
                               ", which is no item and no picture of the content");
        if (auto* c = dynamic_cast<const loom::ui::UIComponent*>(&o))
            for (int k = 0; k < c->numChildren(); ++k) Walk(*c->GetChildAt(k));
    }

    // Needs the finished list of buttons, so it runs after Walk has covered all the screen's
    // children. Starting j at i + 1 compares each pair once.
    void Overlaps() {
        for (size_t i = 0; i < pressables.size(); ++i)
            for (size_t j = i + 1; j < pressables.size(); ++j) {
                const Box &a = pressables[i].second, &b = pressables[j].second;
                // A shared area under 4 is ignored: 1 x 3 passes, 2 x 2 is reported. A button
                // wholly inside another is accepted as nesting.
                if (a.Overlap(b) < 4.0f || a.Contains(b) || b.Contains(a)) continue;
                findings.push_back("overlap " + PathOf(*pressables[i].first, *screen) + " and " +
                                   PathOf(*pressables[j].first, *screen));
            }
    }
};

std::vector<Screen> ShippedScreens(const fs::path& content) {
    std::vector<Screen> screens;
    std::vector<fs::path> layouts;
    // Each package's layout carries its folder's name, as in ui/Name/Name.json.
    for (const auto& folder : fs::directory_iterator(content / "ui"))
        if (folder.is_directory())
            layouts.push_back(folder.path() / (folder.path().filename().string() + ".json"));
    // Directory order is unspecified, so sorting keeps the report in the same order from run to
    // run.
    std::sort(layouts.begin(), layouts.end());
    for (const auto& layout : layouts) {
        std::ifstream in(layout);
        if (!in) continue;
        // With exceptions turned off, broken JSON comes back as a discarded value, which is no
        // object, so that layout is skipped.
        auto doc = nlohmann::json::parse(in, nullptr, false);
        if (!doc.is_object() || !doc.contains("items")) continue;
        for (const auto& item : doc["items"]) {
            const auto size = item.value("size", nlohmann::json::array());
            // An item without a type counts as a component, and one without a size fails the
            // length test. Only the exact phone design size marks a full screen.
            if (item.value("type", std::string("component")) == "component" && size.size() == 2 &&
                size[0] == 1136 && size[1] == 640)
                screens.push_back({doc.value("name", std::string()), item.value("name", std::string())});
        }
    }
    return screens;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::cerr << "usage: quillmoor_screen_atlas <output folder> [<screen or package name>...]\n";
        return 2;
    }
    const fs::path out = args[0];
    std::set<std::string> only(args.begin() + 1, args.end());
    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec) {
        std::cerr << "quillmoor_screen_atlas: cannot make " << out << ": " << ec.message() << "\n";
        return 2;
    }
    const fs::path content = loom::Application::streamingAssetsPath();
    auto screens = ShippedScreens(content);
    if (!only.empty())
        std::erase_if(screens,
                      [&](const Screen& s) { return !only.count(s.item) && !only.count(s.package); });
    // Also catches names that match nothing, so a mistyped argument does not end as a successful
    // run.
    if (screens.empty()) {
        std::cerr << "quillmoor_screen_atlas: no screens in " << content << "\n";
        return 2;
    }

    std::ofstream report(out / "report.txt");
    int failing = 0;
    int drawn = 0;
    for (const auto& [width, height] : {std::pair{1136, 640}, std::pair{1920, 1080}}) {
        loom::Engine engine;
        loom::Engine::Scope scope(engine);
        auto& localization = loom::localization::LocalizationSettings::Instance();
        localization.Configure((content / "Localization").string());
        auto tables = localization.InitializationOperation();
        // Loading is given at most 600 frames. After that the run goes on with whatever has been
        // loaded, so it cannot hang here.
        for (int frame = 0; frame < 600 && !tables.IsCompleted(); ++frame) {
            engine.RunFrame();
            SDL_Delay(1);
        }
        // Set before the packages are added, because AddPackage gets paths relative to this root.
        loom::ui::UIPackage::SetContentRoot(content);
        for (const auto& folder : fs::directory_iterator(content / "ui")) {
            const std::string name = folder.path().filename().string();
            if (folder.is_directory() && !loom::ui::UIPackage::GetByName(name))
                loom::ui::UIPackage::AddPackage("ui/" + name + "/" + name);
        }
        loom::window::WindowSettings settings;
        // SDL's dummy video driver needs no display, so this also runs on a machine without a
        // screen.
        settings.videoDriver = "dummy";
        settings.width = width;
        settings.height = height;
        std::string error;
        auto client = loom::window::Client::Open(engine, nullptr, settings, &error);
        if (!client) {
            std::cerr << "quillmoor_screen_atlas: no window: " << error << "\n";
            return 2;
        }
        // The declared pictures do not depend on the window size, so they are checked and counted
        // in the first pass only.
        if (width == 1136) {
            // Every picture a package declares has its drawing, whether or
            // not a screen shows it at rest.
            report << "== pictures the packages declare\n";
            int undrawn = 0;
            for (const std::string& name : loom::ui::UIPackage::packageNames()) {
                if (!only.empty() && !only.count(name)) continue;
                for (const auto& item : loom::ui::UIPackage::GetByName(name)->items()) {
                    if (item->type != loom::ui::PackageItemType::Image) continue;
                    if (loom::window::Pictures::ReadItemPicture(*item)) continue;
                    const std::string line = name + ": picture " + item->name +
                                             " has no drawing (content/art/ui/" + name + "/" + item->name +
                                             ".svg)";
                    report << line << "\n";
                    std::cout << "quillmoor_screen_atlas: " << line << "\n";
                    ++undrawn;
                }
            }
            report << (undrawn == 0 ? "all drawn\n" : "");
            // Undrawn pictures share a counter with failing screens: 2 such pictures and 3 failing
            // screens make 5.
            failing += undrawn;
        }
        report << "== " << width << " x " << height << "\n";
        for (const Screen& s : screens) {
            auto object = std::dynamic_pointer_cast<loom::ui::UIComponent>(
                loom::ui::UIPackage::CreateObject(s.package, s.item));
            // Null when the item could not be created or is not a component. It counts as failing
            // but not as drawn.
            if (!object) {
                report << s.package << "/" << s.item << ": cannot be made\n";
                ++failing;
                continue;
            }
            auto* root = loom::ui::UIRoot::inst();
            root->AddChild(object);
            // Stretched to the root, so the second pass checks the layout at the larger window and
            // not at its design size.
            object->SetSize(root->width(), root->height());
            object->SetXY(0, 0);
            // Names noted after this count belong to this screen's drawing. With 3 names before
            // and 5 after, entries 3 and 4 become its findings.
            const size_t missingBefore = client->pictures().missingNames().size();
            client->Draw();
            const fs::path png = out / (s.package + "." + s.item + "." + std::to_string(width) + "x" +
                                        std::to_string(height) + ".png");
            if (!client->window().SavePng(png.string(), &error)) {
                std::cerr << "quillmoor_screen_atlas: " << error << "\n";
                return 2;
            }
            ++drawn;
            Checker check;
            check.screen = object.get();
            // Starts at the children, since the screen itself is the fixed end point for paths and
            // parent checks.
            for (int k = 0; k < object->numChildren(); ++k) check.Walk(*object->GetChildAt(k));
            check.Overlaps();
            const auto& missing = client->pictures().missingNames();
            for (size_t k = missingBefore; k < missing.size(); ++k)
                check.findings.push_back("picture " + missing[k] + " has no drawing");
            report << s.package << "/" << s.item << ": " << (check.findings.empty() ? "ok" : "FINDINGS")
                   << "\n";
            for (const auto& f : check.findings) {
                report << "  " << f << "\n";
                std::cout << "quillmoor_screen_atlas: " << width << "x" << height << " " << s.package << "/"
                          << s.item << ": " << f << "\n";
            }
            // A screen counts once however many findings it has, but once per window size.
            if (!check.findings.empty()) ++failing;
            // Taken off the root so that it does not appear in the next screen's picture.
            object->RemoveFromParent();
            object->Dispose();
            client->window().Present();
        }
        client.reset();
        // The package registry is static and outlives this pass's engine. Emptying it lets the
        // next pass load every package again.
        loom::ui::UIPackage::RemoveAllPackages();
    }
    report << drawn << " screens drawn, " << failing << " with findings\n";
    // Closed before its path is printed, so the report is fully written by then.
    report.close();
    std::cout << "quillmoor_screen_atlas: " << drawn << " screens drawn into " << out.string() << ", "
              << failing << " with findings (" << (out / "report.txt").string() << ")\n";
    return failing == 0 ? 0 : 1;
}
