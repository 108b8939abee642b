/*
 * Loads package documents written in JSON and builds UI objects from them. Loading checks a
 * document and keeps the JSON of each item; nothing is built until CreateObject or
 * CreateObjectFromURL asks for it. Those go through CreateItem to Build, which makes the component
 * and has BuildComponent fill it; BuildChild then calls Build again for nested components.
 * Failures travel up as an error string and are logged once at the top. Packages and registered
 * factories sit in a registry shared by all these calls, so a factory has to be registered before
 * the objects that need it are built.
 */
#include "platform/ui/UIPackage.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/engine/EngineLocal.h"
#include "platform/engine/Log.h"
#include "platform/localization/LocalizationSettings.h"
#include "platform/ui/Binding.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIWidgets.h"

namespace loom::ui {

using nlohmann::json;

namespace {

// Nested components deeper than this are a loop in a document.
constexpr int kMaxDepth = 32;

// The packages are held through unique_ptr, so a UIPackage pointer handed out stays valid while
// the vector grows and ends when that package is removed. The factories are keyed by the exact URL
// text they were registered with.
struct PackageRegistry {
    explicit PackageRegistry(Engine& e) : engine_(e) {}
    Engine& engine() const { return engine_; }
    Engine& engine_;
    std::vector<std::unique_ptr<UIPackage>> packages;
    std::map<std::string, UIPackage::Factory, std::less<>> extensions;
};

EngineLocal<PackageRegistry> g_registry;
PackageRegistry& Registry() {
    return g_registry.Get();
}

// A single path for the whole process, unlike the registry, which is reached through an
// EngineLocal. The default is relative to the working directory.
std::filesystem::path& ContentRoot() {
    static std::filesystem::path root = "content";
    return root;
}

// "ui://Package/Item" → (Package, Item); "ui://<ids>" → ("", ids).
std::pair<std::string, std::string> SplitURL(std::string_view url) {
    constexpr std::string_view kScheme = "ui://";
    if (url.substr(0, kScheme.size()) != kScheme) return {"", ""};
    auto rest = url.substr(kScheme.size());
    auto slash = rest.find('/');
    if (slash == std::string_view::npos) return {"", std::string(rest)};
    return {std::string(rest.substr(0, slash)), std::string(rest.substr(slash + 1))};
}

// Accepts paths that stay below the folder they are appended to. A ".." is refused only as a whole
// path part, so "ui/../x" fails while "ui/a..b" passes. Backslashes and colons are refused on
// every platform, which also rules out drive letters.
bool SafeRelativePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find(':') != std::string_view::npos)
        return false;
    std::filesystem::path p{std::string(path)};
    for (auto& part : p) {
        if (part == "..") return false;
    }
    return true;
}

// A missing key and a colour that cannot be parsed both give the fallback. A value that is not a
// string throws a JSON exception, which Build catches.
Color ColorOf(const json& j, const char* key, Color fallback) {
    if (!j.contains(key)) return fallback;
    return Color::FromHtml(j.at(key).get<std::string>()).value_or(fallback);
}

// Lets a document write a single value where a list is possible: 0.5 becomes {0.5}, true becomes
// {1} and null becomes an empty list. Callers check the size before they read elements.
std::vector<float> Floats(const json& j) {
    std::vector<float> out;
    if (j.is_array()) {
        for (auto& v : j) out.push_back(v.get<float>());
    } else if (j.is_number()) {
        out.push_back(j.get<float>());
    } else if (j.is_boolean()) {
        out.push_back(j.get<bool>() ? 1.0f : 0.0f);
    } else if (!j.is_null()) {
        out.push_back(j.get<float>());  // throws: a value of the wrong kind
    }
    return out;
}

AlignType AlignOf(const std::string& s) {
    if (s == "center") return AlignType::Center;
    if (s == "right") return AlignType::Right;
    return AlignType::Left;
}

// An unknown or empty name gives the fallback, for which the caller passes the text field's
// current setting, so each kind of field keeps its own default.
AutoSizeType AutoSizeOf(const std::string& s, AutoSizeType fallback) {
    if (s == "none") return AutoSizeType::None;
    if (s == "both") return AutoSizeType::Both;
    if (s == "height") return AutoSizeType::Height;
    if (s == "shrink") return AutoSizeType::Shrink;
    return fallback;
}

// Unlike the alignment and auto-size names, an unknown property has no default; BuildComponent
// turns the empty result into an error.
std::optional<TransitionProperty> PropertyOf(const std::string& s) {
    if (s == "xy") return TransitionProperty::XY;
    if (s == "size") return TransitionProperty::Size;
    if (s == "alpha") return TransitionProperty::Alpha;
    if (s == "visible") return TransitionProperty::Visible;
    if (s == "scale") return TransitionProperty::Scale;
    if (s == "rotation") return TransitionProperty::Rotation;
    return std::nullopt;
}

// An unknown extension name gives a plain component, not an error.
std::shared_ptr<UIComponent> MakeBase(const std::string& extension) {
    if (extension == "button") return std::make_shared<UIButton>();
    if (extension == "progressBar") return std::make_shared<UIProgressBar>();
    if (extension == "slider") return std::make_shared<UISlider>();
    if (extension == "comboBox") return std::make_shared<UIComboBox>();
    return std::make_shared<UIComponent>();
}

}  // namespace

std::string PackageItem::url() const {
    return "ui://" + packageId + id;
}

void UIPackage::SetContentRoot(std::filesystem::path root) {
    ContentRoot() = std::move(root);
}

namespace {
std::optional<std::string> FromTables(std::string_view table, std::string_view key) {
    auto& settings = localization::LocalizationSettings::Instance();
    return settings.GetLocalizedString(table, key, settings.selectedLocale());
}

UIPackage::Localizer& TheLocalizer() {
    static UIPackage::Localizer localizer = FromTables;
    return localizer;
}
}  // namespace

// An empty function restores the lookup in the localization tables.
void UIPackage::SetLocalizer(Localizer localizer) {
    TheLocalizer() = localizer ? std::move(localizer) : FromTables;
}

// "Menu/Play" asks for key "Play" in table "Menu". Text without a slash, or without an entry,
// comes back unchanged, so a missing translation shows up on screen as its key.
std::string UIPackage::LocalizedText(std::string_view tableAndKey) {
    auto slash = tableAndKey.find('/');
    if (slash == std::string_view::npos || !TheLocalizer()) return std::string(tableAndKey);
    auto text = TheLocalizer()(tableAndKey.substr(0, slash), tableAndKey.substr(slash + 1));
    return text ? *text : std::string(tableAndKey);
}
const std::filesystem::path& UIPackage::contentRoot() {
    return ContentRoot();
}

UIPackage* UIPackage::AddPackage(std::string_view path) {
    if (!SafeRelativePath(path)) {
        Log::Error("UIPackage.AddPackage: refused path '" + std::string(path) +
                   "': it leaves the content folder");
        return nullptr;
    }
    // The path comes without its extension: "ui/Shop/Shop" is read from "ui/Shop/Shop.json" below
    // the content root.
    auto file = ContentRoot() / (std::string(path) + ".json");
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::Error("UIPackage.AddPackage: no package document at " + file.string());
        return nullptr;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    auto* p = AddPackageFromText(ss.str(), file.string());
    if (p) p->assetPath_ = std::string(path);
    return p;
}

UIPackage* UIPackage::AddPackage(std::string_view assetPath, const LoadFunc& load) {
    // An empty load function is treated like one that finds nothing: an error is logged and null
    // returned.
    auto text = load ? load(std::string(assetPath), ".json") : std::nullopt;
    if (!text) {
        Log::Error("UIPackage.AddPackage: the load function has no document for " + std::string(assetPath));
        return nullptr;
    }
    auto* p = AddPackageFromText(*text, assetPath);
    if (p) p->assetPath_ = std::string(assetPath);
    return p;
}

UIPackage* UIPackage::AddPackageFromText(std::string_view text, std::string_view source) {
    auto fail = [&](const std::string& why) -> UIPackage* {
        Log::Error("UIPackage.AddPackage: bad package document " + std::string(source) + ": " + why);
        return nullptr;
    };
    // Parsing with exceptions turned off gives a discarded value for malformed text, which the
    // next line tests along with the kind of the top value.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return fail("not a JSON object");
    if (!doc.contains("name") || !doc["name"].is_string() || doc["name"].get<std::string>().empty())
        return fail("no package name");
    if (!doc.contains("items") || !doc["items"].is_array()) return fail("no item list");
    std::string name = doc["name"].get<std::string>();
    // Loading a name a second time returns the package already present and ignores the rest of the
    // new document, so pointers to the first one stay good.
    if (auto* existing = GetByName(name)) return existing;
    auto pkg = std::unique_ptr<UIPackage>(new UIPackage());
    pkg->name_ = name;
    // Without an id the name serves as one, and it then becomes the prefix of the item URLs.
    pkg->id_ = doc.contains("id") && doc["id"].is_string() ? doc["id"].get<std::string>() : name;
    try {
        for (auto& d : doc["items"]) {
            if (!d.is_object() || !d.contains("name") || !d["name"].is_string())
                return fail("an item without a name");
            auto item = std::make_shared<PackageItem>();
            item->packageId = pkg->id_;
            item->packageName = pkg->name_;
            item->name = d["name"].get<std::string>();
            // The id falls back to the item's name, so an explicit id can also collide with the
            // plain name of another item. The check below covers both cases.
            item->id = d.value("id", item->name);
            // Items are found by id as well as by name: a shared id would
            // make one of them unreachable.
            for (const auto& earlier : pkg->items_)
                if (earlier->id == item->id)
                    return fail("items " + earlier->name + " and " + item->name + " share the id " +
                                item->id);
            auto type = d.value("type", std::string("component"));
            // Other types are kept as Misc, so the package still loads; Build refuses such an item
            // when it is asked for.
            item->type = type == "component" ? PackageItemType::Component
                         : type == "image"   ? PackageItemType::Image
                                             : PackageItemType::Misc;
            item->extension = d.value("extension", std::string());
            auto size = Floats(d.value("size", json::array()));
            if (size.size() >= 2) {
                item->width = size[0];
                item->height = size[1];
            }
            auto grid = Floats(d.value("scale9Grid", json::array()));
            if (!grid.empty()) {
                // Values 0 and 2 are taken from the width, 1 and 3 from the height. For an item of
                // 100 x 60, [20, 10, 20, 10] fits because 40 <= 100 and 20 <= 60, while [60, 10,
                // 50, 10] fails because 110 > 100. The size has to be read before this check.
                if (grid.size() != 4 || grid[0] < 0 || grid[1] < 0 || grid[2] < 0 || grid[3] < 0 ||
                    grid[0] + grid[2] > item->width || grid[1] + grid[3] > item->height)
                    return fail("item " + item->name + ": \"scale9Grid\" is four insets that fit its size");
                for (int k = 0; k < 4; ++k) item->scale9[k] = grid[static_cast<size_t>(k)];
            }
            // The whole JSON of the item is kept, since BuildComponent reads it anew for every
            // object made from the item.
            item->description = d;
            pkg->items_.push_back(item);
        }
    } catch (const json::exception& e) {
        // Reached when a field has the wrong kind, such as a number for "id" or text inside
        // "size".
        return fail(e.what());
    }
    // The package joins the registry only after all its items were accepted; every earlier return
    // drops it and leaves the registry as it was.
    auto* raw = pkg.get();
    Registry().packages.push_back(std::move(pkg));
    return raw;
}

// Accepts a name or an id and throws if neither matches, where the lookups return null. Objects
// already built share ownership of their PackageItem, so that item outlives the package.
void UIPackage::RemovePackage(std::string_view name) {
    auto& packages = Registry().packages;
    for (auto it = packages.begin(); it != packages.end(); ++it) {
        if ((*it)->name_ == name || (*it)->id_ == name) {
            packages.erase(it);
            return;
        }
    }
    throw std::invalid_argument("UIPackage.RemovePackage: no package named " + std::string(name));
}

// The registered factories stay and apply again to packages loaded later.
void UIPackage::RemoveAllPackages() {
    Registry().packages.clear();
}

UIPackage* UIPackage::GetByName(std::string_view name) {
    for (auto& p : Registry().packages) {
        if (p->name_ == name) return p.get();
    }
    return nullptr;
}

UIPackage* UIPackage::GetById(std::string_view id) {
    for (auto& p : Registry().packages) {
        if (p->id_ == id) return p.get();
    }
    return nullptr;
}

std::vector<std::string> UIPackage::packageNames() {
    std::vector<std::string> out;
    for (auto& p : Registry().packages) out.push_back(p->name_);
    return out;
}

// Names are not checked for duplicates when a package loads, so the first item with the name is
// returned. The package owns it.
PackageItem* UIPackage::GetItem(std::string_view name) {
    for (auto& i : items_) {
        if (i->name == name) return i.get();
    }
    return nullptr;
}

PackageItem* UIPackage::GetItemById(std::string_view id) {
    for (auto& i : items_) {
        if (i->id == id) return i.get();
    }
    return nullptr;
}

std::shared_ptr<PackageItem> UIPackage::FindItemShared(std::string_view url, const PackageItem* context) {
    auto findIn = [](UIPackage* p, std::string_view itemName, bool byId) -> std::shared_ptr<PackageItem> {
        if (!p) return nullptr;
        for (auto& i : p->items_) {
            if (byId ? i->id == itemName : i->name == itemName) return i;
        }
        return nullptr;
    };
    if (url.substr(0, 5) != "ui://") {
        // A bare item name, looked up in the package of the context.
        return context ? findIn(GetByName(context->packageName), url, false) : nullptr;
    }
    auto [pkg, item] = SplitURL(url);
    if (!pkg.empty()) {
        auto* p = GetByName(pkg);
        // A layout that uses another package's parts (the shared frames) loads
        // that package from the content folder the first time it is needed.
        if (!p && SafeRelativePath(pkg) &&
            std::filesystem::exists(ContentRoot() / "ui" / pkg / (pkg + ".json")))
            p = AddPackage("ui/" + pkg + "/" + pkg);
        return findIn(p, item, false);
    }
    // The two ids are joined without a separator, so each package id is tried as a prefix. With
    // packages "ab" and "ab12", "ab12x7" is first tried as item "12x7" of "ab"; if that does not
    // exist the loop goes on to item "x7" of "ab12". The size test leaves at least one character
    // for the item id.
    for (auto& p : Registry().packages) {
        if (item.size() > p->id_.size() && item.compare(0, p->id_.size(), p->id_) == 0) {
            if (auto found = findIn(p.get(), std::string_view(item).substr(p->id_.size()), true))
                return found;
        }
    }
    return nullptr;
}

// There is no context here, so a bare item name finds nothing. The call can load a package as a
// side effect, and the pointer returned belongs to the package.
PackageItem* UIPackage::GetItemByURL(std::string_view url) {
    return FindItemShared(url, nullptr).get();
}

// Gives the id form of the URL, or an empty string if the package or the item is missing.
std::string UIPackage::GetItemURL(std::string_view package, std::string_view item) {
    auto* p = GetByName(package);
    auto* i = p ? p->GetItem(item) : nullptr;
    return i ? i->url() : std::string();
}

// Either URL form will do, as Build tries both. The package need not be loaded yet. A second
// registration under the same text replaces the first, and objects already built keep their class.
void UIPackage::SetPackageItemExtension(std::string_view url, Factory factory) {
    Registry().extensions[std::string(url)] = std::move(factory);
}

// Looks among loaded packages only; CreateObjectFromURL is the call that can load one by name.
std::shared_ptr<UIObject> UIPackage::CreateObject(std::string_view package, std::string_view item) {
    auto* p = GetByName(package);
    if (!p) {
        Log::Error("UIPackage.CreateObject: no package named " + std::string(package));
        return nullptr;
    }
    return p->CreateObject(item);
}

std::shared_ptr<UIObject> UIPackage::CreateObject(std::string_view item) {
    for (auto& i : items_) {
        if (i->name == item) return CreateItem(i);
    }
    Log::Error("UIPackage.CreateObject: package " + name_ + " has no item " + std::string(item));
    return nullptr;
}

std::shared_ptr<UIObject> UIPackage::CreateObjectFromURL(std::string_view url) {
    auto item = FindItemShared(url, nullptr);
    if (!item) {
        Log::Error("UIPackage.CreateObjectFromURL: nothing at " + std::string(url));
        return nullptr;
    }
    return CreateItem(item);
}

// Starts the recursion at depth 0 and is the one place that logs a build error, which by then
// names the whole chain of children.
std::shared_ptr<UIObject> UIPackage::CreateItem(const std::shared_ptr<PackageItem>& item) {
    std::string error;
    auto obj = Build(item, error, 0);
    if (!obj) {
        Log::Error("UIPackage.CreateObject: cannot create " + item->packageName + "/" + item->name + ": " +
                   error);
        return nullptr;
    }
    return obj;
}

std::shared_ptr<UIObject> UIPackage::Build(const std::shared_ptr<PackageItem>& item, std::string& error,
                                           int depth) {
    // Depths 0 to 32 are built. A component that contains itself would otherwise recurse until the
    // stack runs out.
    if (depth > kMaxDepth) {
        error = "components nest too deeply (a component contains itself?)";
        return nullptr;
    }
    try {
        if (item->type == PackageItemType::Image) {
            auto img = std::make_shared<UIImage>();
            img->name_ = item->name;
            img->packageItem_ = item;
            img->SetSize(item->width, item->height);
            img->texture = std::make_shared<Texture>(
                Texture{item->name, static_cast<int>(item->width), static_cast<int>(item->height), nullptr});
            return img;
        }
        if (item->type != PackageItemType::Component) {
            error = "the item is not a component or an image";
            return nullptr;
        }
        auto& extensions = Registry().extensions;
        std::shared_ptr<UIComponent> c;
        // The id form is tried before the name form, so it wins if factories are registered under
        // both. An empty factory falls back to the class for the item's extension.
        auto it = extensions.find(item->url());
        if (it == extensions.end()) it = extensions.find("ui://" + item->packageName + "/" + item->name);
        c = it != extensions.end() && it->second ? it->second() : MakeBase(item->extension);
        if (!c) {
            error = "the registered class made nothing";
            return nullptr;
        }
        c->name_ = item->name;
        c->packageItem_ = item;
        // The item's own size is set before any child exists, so no relation reacts to it and the
        // children keep the sizes their document gives. Later resizes do reach them.
        c->SetSize(item->width, item->height);
        // BuildComponent returns nothing and reports failure through the error string, which must
        // therefore be empty on entry.
        BuildComponent(*c, *item, error, depth);
        if (!error.empty()) return nullptr;
        // Binding waits until controllers, children and transitions are in place, so the class can
        // look them up. OnConstruct follows only if binding succeeded, and for a nested component
        // it runs before the parent's.
        BindContext context(item->packageName, item->name);
        if (!c->Bind(context) || !context.ok()) {
            error = context.error().empty() ? "its class refused the document" : context.error();
            return nullptr;
        }
        c->OnConstruct();
        return c;
    } catch (const json::exception& e) {
        // Wrong kinds of values in this component's document end here, as do missing required
        // names. A nested component catches its own in its own Build.
        error = std::string("bad value in the document: ") + e.what();
        return nullptr;
    }
}

void UIPackage::BuildComponent(UIComponent& c, const PackageItem& item, std::string& error, int depth) {
    const json& d = item.description;
    // The current value is the default, so a registered class keeps its own setting when the
    // document is silent.
    c.opaque_ = d.value("opaque", c.opaque_);
    // Controllers come before the children, because BuildChild looks them up for "display" and
    // fails if one is missing.
    for (auto& ctrl : d.value("controllers", json::array())) {
        std::vector<std::string> pages;
        for (auto& p : ctrl.value("pages", json::array())) pages.push_back(p.get<std::string>());
        auto* added = c.AddController(ctrl.at("name").get<std::string>(), std::move(pages));
        if (ctrl.contains("selected")) added->SetSelectedIndex(ctrl["selected"].get<int>());
    }
    // A child may name a group that stands later in the list, so the names are collected here and
    // resolved once all children have been added.
    std::vector<std::pair<UIObject*, std::string>> groups;
    for (auto& child : d.value("children", json::array())) {
        auto obj = BuildChild(child, item, c, error, depth);
        if (!obj) return;
        UIObject* raw = c.AddChild(obj);
        if (child.contains("group")) groups.push_back({raw, child["group"].get<std::string>()});
    }
    for (auto& [obj, groupName] : groups) obj->SetGroup(c.GetChild<UIGroup>(groupName));
    for (auto& t : d.value("transitions", json::array())) {
        std::vector<TransitionItem> items;
        for (auto& i : t.value("items", json::array())) {
            TransitionItem ti;
            ti.time = i.value("time", 0.0f);
            ti.target = i.value("target", std::string());
            ti.label = i.value("label", std::string());
            // An entry without "type" animates nothing and keeps just its time, target and label.
            if (i.contains("type")) {
                auto prop = PropertyOf(i["type"].get<std::string>());
                if (!prop) {
                    error = "transition '" + t.value("name", std::string()) + "' has an unknown property";
                    return;
                }
                ti.property = *prop;
                ti.duration = i.value("duration", 0.0f);
                // "to" and "from" may be a list or a single value. A missing one reads as null and
                // becomes an empty list, which keeps it apart from an explicit 0.
                ti.to = Floats(i.value("to", json()));
                ti.from = Floats(i.value("from", json()));
                // An unknown ease name falls back to Linear, while an unknown property above fails
                // the whole component.
                auto ease = tween::EaseFromName(i.value("ease", std::string("Linear")));
                ti.ease = ease.value_or(tween::Ease::Linear);
            }
            items.push_back(std::move(ti));
        }
        c.AddTransition(t.at("name").get<std::string>(), std::move(items));
    }
}

std::shared_ptr<UIObject> UIPackage::BuildChild(const json& j, const PackageItem& parentItem,
                                                UIComponent& owner, std::string& error, int depth) {
    std::string type = j.value("type", std::string("component"));
    std::string name = j.value("name", std::string());
    std::shared_ptr<UIObject> obj;
    if (type == "component") {
        std::string src = j.value("src", std::string());
        // A "src" without the scheme is looked up in the package of the item being built, not in
        // that of the outermost component.
        auto item = FindItemShared(src, &parentItem);
        if (!item) {
            error = "child '" + name + "' refers to " + (src.empty() ? "no item" : "a missing item " + src);
            return nullptr;
        }
        // The nested error gets its own string so that it can be prefixed with this child's name.
        // Two levels down it reads like "child 'top' (Shop/Bar): child 'icon' ...".
        std::string inner;
        obj = Build(item, inner, depth + 1);
        if (!obj) {
            error = "child '" + name + "' (" + item->packageName + "/" + item->name + "): " + inner;
            return nullptr;
        }
    } else if (type == "text" || type == "richtext" || type == "input") {
        std::shared_ptr<UITextField> t;
        if (type == "text") t = std::make_shared<UITextField>();
        if (type == "richtext") {
            auto rich = std::make_shared<UIRichText>();
            rich->html_ = j.value("html", false);
            t = rich;
        }
        if (type == "input") {
            auto in = std::make_shared<UIInput>();
            in->SetPromptText(j.value("prompt", std::string()));
            in->SetMaxLength(j.value("maxLength", 0));
            in->displayAsPassword = j.value("password", false);
            t = in;
        }
        TextFormat f;
        f.font = j.value("font", std::string());
        f.size = j.value("fontSize", 24);
        f.color = ColorOf(j, "color", Color::black());
        f.align = AlignOf(j.value("align", std::string("left")));
        const std::string vertical = j.value("verticalAlign", std::string("top"));
        f.verticalAlign = vertical == "middle"   ? VertAlignType::Middle
                          : vertical == "bottom" ? VertAlignType::Bottom
                                                 : VertAlignType::Top;
        f.lineSpacing = j.value("lineSpacing", 3.0f);
        f.letterSpacing = j.value("letterSpacing", 0.0f);
        f.bold = j.value("bold", false);
        // The format and flags are written straight to the fields, with no layout here. The layout
        // comes near the end of this function, once the size is known too.
        t->format_ = f;
        t->autoSize_ = AutoSizeOf(j.value("autoSize", std::string()), t->autoSize_);
        t->singleLine_ = j.value("singleLine", false);
        if (j.contains("ubb")) t->ubb_ = j["ubb"].get<bool>();
        obj = t;
    } else if (type == "image") {
        auto img = std::make_shared<UIImage>();
        img->color = ColorOf(j, "color", Color::white());
        obj = img;
    } else if (type == "loader") {
        auto l = std::make_shared<UILoader>();
        l->autoSize = j.value("autoSize", false);
        obj = l;
    } else if (type == "graph") {
        auto g = std::make_shared<UIGraph>();
        std::string shape = j.value("shape", std::string());
        // An unknown or missing shape gives Empty, so the graph has no outline to draw.
        g->shape = shape == "rect"      ? ShapeType::Rect
                   : shape == "ellipse" ? ShapeType::Ellipse
                   : shape == "polygon" ? ShapeType::Polygon
                                        : ShapeType::Empty;
        g->fillColor = ColorOf(j, "fillColor", Color::white());
        g->lineSize = j.value("lineSize", g->lineSize);
        g->lineColor = ColorOf(j, "lineColor", g->lineColor);
        for (auto& p : j.value("points", json::array())) {
            auto v = Floats(p);
            // A point with fewer than two numbers is skipped, and numbers after the second are
            // ignored.
            if (v.size() >= 2) g->points.push_back({v[0], v[1]});
        }
        obj = g;
    } else if (type == "group") {
        obj = std::make_shared<UIGroup>();
    } else if (type == "list") {
        auto l = std::make_shared<UIList>();
        l->defaultItem = j.value("defaultItem", std::string());
        if (!l->defaultItem.empty() && l->defaultItem.rfind("ui://", 0) != 0)
            l->defaultItem = "ui://" + parentItem.packageName + "/" + l->defaultItem;
        l->lineGap = j.value("lineGap", 0.0f);
        if (j.value("layout", std::string()) == "flow") l->layout = ListLayout::Flow;
        l->columnGap = j.value("columnGap", 0.0f);
        // Limits the number to 0..3 before the cast: 7 becomes 3 and -1 becomes 0.
        l->selectionMode = static_cast<ListSelectionMode>(std::clamp(j.value("selectionMode", 0), 0, 3));
        obj = l;
    } else {
        error = "child '" + name + "' has an unknown type " + type;
        return nullptr;
    }

    // The name from the document wins. Without one, a nested component keeps the item name that
    // Build gave it.
    if (!name.empty() || !obj->name_.empty()) obj->name_ = name.empty() ? obj->name_ : name;
    // A child that follows its component's size ("relations": "size",
    // "width" or "height"): an instance made larger or smaller than its item
    // stretches its frame and title with it.
    if (j.contains("relations")) {
        // The owner already has its item's size at this point, so the child reacts only to later
        // changes. Anything other than the three known words, a non-string included, fails the
        // build.
        const std::string relation =
            j["relations"].is_string() ? j["relations"].get<std::string>() : std::string();
        if (relation == "size")
            obj->AddRelation(&owner, RelationType::Size);
        else if (relation == "width")
            obj->AddRelation(&owner, RelationType::Width);
        else if (relation == "height")
            obj->AddRelation(&owner, RelationType::Height);
        else {
            error =
                "child '" + name + "' follows its component by an unknown relation (size, width or height)";
            return nullptr;
        }
    }
    // Position, size and scale each need two numbers; with fewer the current value stays, which
    // for a nested component's size is its item's.
    auto xy = Floats(j.value("xy", json::array()));
    if (xy.size() >= 2) obj->SetXY(xy[0], xy[1]);
    auto size = Floats(j.value("size", json::array()));
    // For a nested component this is where an instance departs from its item. An item 200 wide
    // placed at 300 sends a change of 100 to its related children, so a frame of 200 becomes 300.
    if (size.size() >= 2) obj->SetSize(size[0], size[1]);
    auto scale = Floats(j.value("scale", json::array()));
    if (scale.size() >= 2) obj->SetScale(scale[0], scale[1]);
    obj->SetRotation(j.value("rotation", 0.0f));
    obj->SetVisible(j.value("visible", true));
    obj->SetAlpha(j.value("alpha", 1.0f));
    obj->SetTouchable(j.value("touchable", true));
    obj->SetGrayed(j.value("grayed", false));
    obj->SetSortingOrder(j.value("sortingOrder", 0));
    obj->SetDraggable(j.value("draggable", false));
    if (j.contains("display")) {
        auto& g = j["display"];
        // The controller is searched on the owner, not on the child, so the pages of the enclosing
        // component decide whether the child shows.
        auto* ctrl = owner.GetController(g.value("controller", std::string()));
        if (!ctrl) {
            error = "child '" + name + "' shows on the pages of a missing controller";
            return nullptr;
        }
        std::vector<std::string> pages;
        for (auto& p : g.value("pages", json::array())) pages.push_back(p.get<std::string>());
        obj->SetDisplayGear(ctrl, std::move(pages));
    }
    // Text is set after the format and size, so the first layout already uses both. Without "text"
    // the field still needs one layout for the values written directly.
    if (auto* t = dynamic_cast<UITextField*>(obj.get())) {
        if (j.contains("text"))
            t->SetText(j["text"].get<std::string>());
        else
            t->Relayout();
    }
    // Comes after the literal text, so a key replaces it when both are given. The key is stored
    // with the object, so the text's origin can still be read later.
    if (j.contains("textKey") && j["textKey"].is_string()) {
        if (auto* t = dynamic_cast<UITextField*>(obj.get())) {
            obj->textKey_ = j["textKey"].get<std::string>();
            t->SetText(LocalizedText(obj->textKey_));
        }
    }
    if (j.contains("titleKey") && j["titleKey"].is_string()) {
        obj->textKey_ = j["titleKey"].get<std::string>();
        const std::string title = LocalizedText(obj->textKey_);
        // A button takes the title itself; another component passes it to its text child named
        // "title", and without such a child only the key is kept.
        if (auto* b = dynamic_cast<UIButton*>(obj.get())) {
            b->SetTitle(title);
        } else if (auto* c = dynamic_cast<UIComponent*>(obj.get())) {
            if (auto* t = c->GetChild<UITextField>("title")) t->SetText(title);
        }
    }
    // Another component's "icon" is the picture of its "icon" loader (a
    // balance's currency, say), as a button's is.
    if (auto* c = dynamic_cast<UIComponent*>(obj.get());
        c && !dynamic_cast<UIButton*>(c) && j.contains("icon")) {
        if (auto* icon = c->GetChild<UILoader>("icon")) icon->SetURL(j["icon"].get<std::string>());
    }
    if (auto* b = dynamic_cast<UIButton*>(obj.get())) {
        // Runs after "titleKey", so when a button has both, the literal title is the one left
        // standing.
        if (j.contains("title")) b->SetTitle(j["title"].get<std::string>());
        if (j.contains("icon")) b->SetIcon(j["icon"].get<std::string>());
        // The mode is settled before the selected state, so SetSelected already runs on a check or
        // radio button.
        std::string mode = j.value("mode", std::string());
        if (mode == "check") b->mode = ButtonMode::Check;
        if (mode == "radio") b->mode = ButtonMode::Radio;
        if (j.contains("selected")) b->SetSelected(j["selected"].get<bool>());
    }
    if (auto* p = dynamic_cast<UIProgressBar*>(obj.get())) {
        // The range goes in before the value, so SetValue runs with the document's own min and
        // max.
        if (j.contains("min")) p->SetMin(j["min"].get<double>());
        if (j.contains("max")) p->SetMax(j["max"].get<double>());
        if (j.contains("value")) p->SetValue(j["value"].get<double>());
    }
    if (auto* c = dynamic_cast<UIComboBox*>(obj.get())) {
        // A drop-down's fixed choices come with the layout.
        for (auto& item : j.value("items", json::array()))
            if (item.is_string()) c->items.push_back(item.get<std::string>());
        for (auto& value : j.value("values", json::array()))
            if (value.is_string()) c->values.push_back(value.get<std::string>());
    }
    if (auto* l = dynamic_cast<UILoader*>(obj.get())) {
        if (j.contains("url")) l->SetURL(j["url"].get<std::string>());
    }
    if (auto* list = dynamic_cast<UIList*>(obj.get())) {
        // An entry is either a plain item name or an object with "src" and overrides. Bare names
        // are completed with the parent's package, as for the default item.
        for (auto& entry : j.value("items", json::array())) {
            std::string url =
                entry.is_string() ? entry.get<std::string>() : entry.value("src", std::string());
            if (!url.empty() && url.rfind("ui://", 0) != 0)
                url = "ui://" + parentItem.packageName + "/" + url;
            auto* added = list->AddItemFromPool(url);
            if (!added) {
                // One entry that cannot be made fails the list, and with it the component that
                // holds it.
                error = "list '" + name + "' has an item that cannot be made";
                return nullptr;
            }
            if (entry.is_object() && entry.contains("name")) added->SetName(entry["name"].get<std::string>());
            if (auto* b = dynamic_cast<UIButton*>(added); b && entry.is_object()) {
                if (entry.contains("title")) b->SetTitle(entry["title"].get<std::string>());
                // Comes after the literal title, so in a list entry the key wins over "title".
                if (entry.contains("titleKey") && entry["titleKey"].is_string()) {
                    added->textKey_ = entry["titleKey"].get<std::string>();
                    b->SetTitle(LocalizedText(added->textKey_));
                }
                if (entry.contains("icon")) b->SetIcon(entry["icon"].get<std::string>());
            }
        }
    }
    return obj;
}

}  // namespace loom::ui
