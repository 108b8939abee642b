/*
 * Chooses the language at start, prepares the tips, fonts and translation document for it, and
 * answers lookups from other code. Awake sets up the shared instance that the static tip, font and
 * name lookups use; Init has to follow once the settings have their locale list, because EarlyInit
 * reads it. The stored language code links the parts: lookups read it through LocalizationData,
 * while a language change only rewrites it and asks for a restart. LocalizeFont then applies the
 * chosen font to its own object.
 */
#include "core/localization/LocalizationManager.h"

#include <nlohmann/json.hpp>

#include "core/localization/LocalizationData.h"
#include "core/settings/ApplicationSettings.h"
#include "core/settings/LocaleConst.h"
#include "core/ui/GenericPopUpHelper.h"
#include "core/util/CSVReader.h"
#include "platform/content/ContentSystem.h"
#include "platform/content/Resources.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/localization/LocalizationSettings.h"

namespace Quillmoor::Localization {

using loom::localization::LocalizationSettings;

namespace {
const std::string kLanguageKey(Settings::LocaleConst::LocaleIndexKey);

// Cells are found by the name of the locale at position p, but CustomLocale assigns them by
// position. The available locales must therefore keep the order EN, ZH_TW, JP and so on, or texts
// land under the wrong language. A column that is not in the row gives an empty text.
std::vector<CustomLocale> ReadTips(const std::string& csv) {
    std::vector<CustomLocale> out;
    auto& locales = LocalizationSettings::Instance().availableLocales();
    for (auto& row : Services::CSVReader::Read(csv)) {
        std::vector<std::string> texts;
        for (size_t p = 0; p < 12; ++p) {
            std::string cell;
            if (p < locales.size()) {
                auto it = row.find(locales[p].name);
                if (it != row.end()) {
                    std::visit(
                        [&](auto& v) {
                            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>) {
                                cell = v;
                            } else {
                                // The reader may deliver a cell as something other than a string;
                                // a tip consisting of the number 5 becomes "5".
                                cell = loom::Format("{0}", v);
                            }
                        },
                        it->second);
                }
            }
            texts.push_back(cell);
        }
        out.emplace_back(texts);
    }
    return out;
}

// The random-name word lists of every available locale not read yet. The
// manager wakes with the boot, before the settings have read their locale
// list, so it reads them again once the settings are ready.
void LoadRandomPlayerNames(std::map<std::string, std::string>& into) {
    for (auto& locale : LocalizationSettings::Instance().availableLocales()) {
        // Makes repeated calls cheap: only locales without an entry are loaded, and one whose
        // resource was not found is tried again next time.
        if (into.count(locale.name)) continue;
        if (auto* t = loom::content::Resources::Load("Localization/RandomPlayerNames/" + locale.name))
            into[locale.name] = t->text;
    }
}

// Keeps an absent resource (nullopt) apart from an empty one (empty text); EarlyInit warns only
// about the former.
std::optional<std::string> BuiltIn(const char* path) {
    if (auto* t = loom::content::Resources::Load(path)) return t->text;
    return std::nullopt;
}
}  // namespace

void LocalizationManager::Awake() {
    // The first manager stays. A later one must return here, before it can replace _instance.
    if (_instance && _instance != this) {
        loom::Object::Destroy(gameObject());
        return;
    }
    _instance = this;
    if (!gameObject()->parent()) loom::GameObject::DontDestroyOnLoad(gameObject());
    // Texts assigned before Awake are kept; the built-in resources only fill the gaps.
    if (!_generalTutorialTipsCSV) _generalTutorialTipsCSV = BuiltIn("Localization/GeneralTutorialTips");
    if (!_pcTutorialTipsCSV) _pcTutorialTipsCSV = BuiltIn("Localization/PCTutorialTips");
    if (!_mobileTutorialTipsCSV) _mobileTutorialTipsCSV = BuiltIn("Localization/MobileTutorialTips");
    LoadRandomPlayerNames(_randomPlayerNameLocaleData);
    const Locale* def = LocalizationSettings::Instance().GetLocale(_defaultLocale);
    // When the locale list is still empty, the code fills both fields of the makeshift locale.
    // That is enough for GetSelectedLocale, which looks up the full locale by code once the list
    // exists.
    LocalizationData::Init(def ? *def : Locale{_defaultLocale, _defaultLocale});
}

void LocalizationManager::OnDestroy() {
    // A duplicate destroyed by Awake also passes here and must not clear the instance that is in
    // use.
    if (_instance != this) return;
    // The subscribed handler captures this, so it has to be removed before the object goes away.
    if (hub_) hub_->Unsubscribe(_tokenList);
    _instance = nullptr;
}

// Call it once per manager: each call with a hub adds another subscription. With a null hub the
// language is still set up, but language changes are not handled.
void LocalizationManager::Init(IMessageHub* hub) {
    hub_ = hub;
    LoadRandomPlayerNames(_randomPlayerNameLocaleData);
    if (hub_) {
        _tokenList.push_back(hub_->Subscribe<OnLanguageChangedEvent>(
            [this](OnLanguageChangedEvent& e) { OnLanguageChanged(e); }));
    }
    EarlyInit();
}

void LocalizationManager::EarlyInit() {
    auto& settings = LocalizationSettings::Instance();
    const auto language = loom::Application::systemLanguage();
    loom::Log::Warning(loom::Format("System Language = {0}", language));
    std::string code = loom::PlayerPrefs::GetString(kLanguageKey, "");
    // The system language counts only while no code is stored. Unspecified Chinese is treated as
    // Simplified, and languages other than Chinese go through the settings' mapping.
    if (code.empty()) {
        if (language == loom::SystemLanguage::Chinese ||
            language == loom::SystemLanguage::ChineseSimplified) {
            code = "zh-CN";
        } else if (language == loom::SystemLanguage::ChineseTraditional) {
            code = "zh-TW";
        } else {
            code = settings.CodeForSystemLanguage(language);
        }
    }
    // Must come before GetSelectedLocale below, which reads the stored code. Without it, a first
    // start on a Traditional Chinese system would get the default locale instead of zh-TW.
    loom::PlayerPrefs::SetString(kLanguageKey, code);

    // Cleared first so that running this again does not append the languages twice or keep old
    // tips.
    _languageKeys.clear();
    _languageNames.clear();
    _generalTutorialTips.reset();
    _pcTutorialTips.reset();
    _mobileTutorialTips.reset();
    for (auto& l : settings.availableLocales()) _languageKeys.push_back(l.code);
    for (auto& l : settings.availableLocales()) _languageNames.push_back(l.name);

    Locale selected = LocalizationData::GetSelectedLocale();
    auto doc = _translationDocuments.find(selected.name);
    // A language without its own translation document uses the English one; if that is absent too,
    // the translation source is left as it was.
    if (doc == _translationDocuments.end()) {
        const Locale* en = settings.GetLocale("en");
        doc = en ? _translationDocuments.find(en->name) : _translationDocuments.end();
    }
    if (doc != _translationDocuments.end() && setTranslationSource) setTranslationSource(doc->second);

    settings.SetSelectedLocale(selected);

    // Both arrays follow the numbering of CustomLocaleList (0 general, 1 PC, 2 mobile), which is
    // also the number in the warning below.
    const std::optional<std::string>* csvs[] = {&_generalTutorialTipsCSV, &_pcTutorialTipsCSV,
                                                &_mobileTutorialTipsCSV};
    std::optional<std::vector<CustomLocale>>* lists[] = {&_generalTutorialTips, &_pcTutorialTips,
                                                         &_mobileTutorialTips};
    for (int i = 0; i < 3; ++i) {
        // A CSV without rows still yields a list, though an empty one, so the warning below means
        // that there was no CSV text at all.
        if (*csvs[i]) *lists[i] = ReadTips(**csvs[i]);
        if (!*lists[i]) {
            loom::Log::Warning(loom::Format(
                "Custom Localization Warning: Custom Locale list ({0}) is not implemented yet.", i));
        }
    }

    try {
        loom::content::ContentSystem::SetBackgroundLoadingPriority(loom::content::LoadingPriority::High);
        LocaleFont fonts = FontsFor(selected.name);
        loom::content::ContentSystem::SetBackgroundLoadingPriority(loom::content::LoadingPriority::Normal);
        // The map holds just the language of this run. RegisterFonts and the fallback in
        // GetFontAsset rely on that when they take the first entry.
        _fontAssetLocales = std::map<std::string, LocaleFont>{{selected.name, fonts}};
    } catch (const std::exception& e) {
        // Repeated here because an exception skips the reset above and would leave the loading
        // priority at High. The fonts set earlier, if any, stay in place.
        loom::content::ContentSystem::SetBackgroundLoadingPriority(loom::content::LoadingPriority::Normal);
        loom::Log::Error(loom::Format("Assign Locale Failed: {0}", e.what()));
    }
    RegisterFonts();
}

// Chooses by locale name, not code. The LocaleFont arguments run header, paragraph, decorative
// header, decorative paragraph, dialog, shop pack header, loading; all are pointers of one type,
// so a wrong order compiles unnoticed. They point at this manager's own members and are valid only
// while it lives.
LocaleFont LocalizationManager::FontsFor(const std::string& n) const {
    auto all = [](const FontAsset* f) { return LocaleFont(f, f, f, f, f, f, f); };
    if (n == "German" || n == "French" || n == "Spanish" || n == "Italian" || n == "Polish" ||
        n == "Portuguese (Brazil)") {
        return all(&_dosisBold);
    }
    if (n == "Russian") return all(&_notoSanChinese);
    if (n == "Korean") return all(&_bmJua);
    if (n == "Chinese (Traditional)" || n == "Chinese (Simplified)") {
        return LocaleFont(&_notoSanChinese, &_notoSanChinese, &_notoSanChinese, &_notoSanChinese,
                          &_notoSanChinese, &_mochiyPopOneDecorative, &_notoSanChinese);
    }
    if (n == "Japanese") {
        return LocaleFont(&_mochiyPopOne, &_kosugiMaru, &_mochiyPopOne, &_kosugiMaru, &_kosugiMaru,
                          &_mochiyPopOneDecorative, &_kosugiMaru);
    }
    // English and every name not handled above end here.
    return LocaleFont(&_chakraPetchBold, &_chakraPetchBold, &_rockidsSoftedItalic, &_rockidsSofted,
                      &_chakraPetchBoldItalic, &_mochiyPopOneDecorative, &_notoSanChinese);
}

void LocalizationManager::RegisterFonts() {
    if (!_fontAssetLocales || _fontAssetLocales->empty()) return;
    const LocaleFont& fonts = _fontAssetLocales->begin()->second;
    const FontType order[] = {FontType::HeaderGeneral,    FontType::HeaderDecorative,
                              FontType::ParagraphGeneral, FontType::ParagraphDecorative,
                              FontType::Dialog,           FontType::Loading,
                              FontType::ShopPackHeader};
    // Runs per text kind, not per font: German uses _dosisBold for all seven kinds, so
    // registerFont can receive the same name and file seven times.
    for (FontType type : order) {
        const FontAsset* font = fonts.GetFontAsset(type);
        if (!font) continue;
        // Comes before the file check, so a header font without a file still becomes the default
        // by name.
        if (type == FontType::HeaderGeneral && setDefaultFont) setDefaultFont(font->SourceFontName());
        // Fonts the build does not ship have no file; they are not registered.
        if (font->sourceFontFile.empty() || !registerFont) continue;
        try {
            if (!registerFont(font->SourceFontName(), font->sourceFontFile)) {
                // Thrown only to reach the handler below, so a false result and an exception are
                // logged alike and the remaining fonts are still tried.
                throw std::runtime_error("the font file '" + font->sourceFontFile + "' cannot be read");
            }
        } catch (const std::exception& e) {
            loom::Log::Error("Registered Font: Failed to Register Font " + font->SourceFontName() +
                             " with exception: " + e.what());
        }
    }
}

// Reads the settings directly, so it needs no instance. LanguageNames walks the same list, so
// index i means the same language in both.
std::vector<std::string> LocalizationManager::LanguageKeys() {
    std::vector<std::string> out;
    for (auto& l : LocalizationSettings::Instance().availableLocales()) out.push_back(l.code);
    return out;
}

std::vector<std::string> LocalizationManager::LanguageNames() {
    std::vector<std::string> out;
    for (auto& l : LocalizationSettings::Instance().availableLocales()) out.push_back(l.name);
    return out;
}

// Returns null without an instance or before EarlyInit has set the fonts, so callers have to
// check.
const FontAsset* LocalizationManager::GetFontAsset(FontType fontType) {
    if (!_instance || !_instance->_fontAssetLocales) return nullptr;
    auto it = _instance->_fontAssetLocales->find(LocalizationData::GetSelectedLocale().name);
    // After a language change and before the restart the new language has no
    // fonts yet; the ones of this run stay in use.
    if (it == _instance->_fontAssetLocales->end()) it = _instance->_fontAssetLocales->begin();
    if (it == _instance->_fontAssetLocales->end()) return nullptr;
    return it->second.GetFontAsset(fontType);
}

// Answers failures differently from LocalizationData: an unknown table returns the key itself, an
// unknown entry returns nullopt, and exceptions are not caught.
std::optional<std::string> LocalizationManager::GetLocaleString(const std::string& tableName,
                                                                const std::string& key) {
    auto& settings = LocalizationSettings::Instance();
    if (!settings.GetTable(tableName)) {
        loom::Log::Warning("Localization Warning: StringTable (" + tableName +
                           ") is not exist. Please check the text table name again!");
        return key;
    }
    auto text = settings.GetLocalizedString(tableName, key, LocalizationData::GetSelectedLocale());
    if (!text) {
        loom::Log::Warning(
            loom::Format("Localization Warning: key({0}) unable to be found in table ({1}) \n ErrorLog:({2})",
                         key, tableName, "no entry of that key"));
        return std::nullopt;
    }
    return text;
}

// Null means that no CSV was read for the list. The pointer leads into the manager's own storage,
// which EarlyInit resets, so it should not be kept.
const std::vector<CustomLocale>* LocalizationManager::tips(CustomLocaleList list) const {
    switch (list) {
        case CustomLocaleList::GeneralTutorialTips:
            return _generalTutorialTips ? &*_generalTutorialTips : nullptr;
        case CustomLocaleList::PCTutorialTips:
            return _pcTutorialTips ? &*_pcTutorialTips : nullptr;
        case CustomLocaleList::MobileTutorialTips:
            return _mobileTutorialTips ? &*_mobileTutorialTips : nullptr;
    }
    return nullptr;
}

std::optional<std::string> LocalizationManager::GetCustomLocale(CustomLocaleList customLocaleList,
                                                                int index) {
    if (!_instance) return std::nullopt;
    // Collects pointers instead of copying twelve texts per tip; the lists do not change during
    // the call.
    std::vector<const CustomLocale*> list;
    auto append = [&](CustomLocaleList l) {
        if (auto* t = _instance->tips(l)) {
            for (auto& c : *t) list.push_back(&c);
        }
    };
    switch (customLocaleList) {
        case CustomLocaleList::GeneralTutorialTips:
            append(CustomLocaleList::GeneralTutorialTips);
            break;
        case CustomLocaleList::PCTutorialTips:
            // Platform tips come first and general ones follow. With three PC tips and five
            // general ones, index 4 is the second general tip.
            append(CustomLocaleList::PCTutorialTips);
            append(CustomLocaleList::GeneralTutorialTips);
            break;
        case CustomLocaleList::MobileTutorialTips:
            append(CustomLocaleList::MobileTutorialTips);
            append(CustomLocaleList::GeneralTutorialTips);
            break;
        default:
            loom::Log::Warning(
                loom::Format("Custom Localization Warning: Custom Locale list ({0}) is not implemented yet.",
                             static_cast<int>(customLocaleList)));
            return std::nullopt;
    }
    // Must precede the clamp, whose upper bound would be -1 for an empty list, below its lower
    // bound of 0.
    if (list.empty()) return std::nullopt;
    // An index out of range picks the nearest end: with eight tips, 99 gives the last and -1 the
    // first.
    const CustomLocale* tip = list[std::clamp(index, 0, static_cast<int>(list.size()) - 1)];
    std::string code = LocalizationData::GetSelectedLocale().code;
    if (const std::string* text = tip->ForCode(code)) return *text;
    loom::Log::Warning("Custom Localization Warning: Locale code is invalid: " + code);
    return std::nullopt;
}

// Equals the length of the list GetCustomLocale builds for MobileTutorialTips; PC tips are not
// counted.
int LocalizationManager::TutorialTipsCount() {
    if (!_instance) return 0;
    auto size = [](const std::optional<std::vector<CustomLocale>>& l) {
        return l ? static_cast<int>(l->size()) : 0;
    };
    return size(_instance->_mobileTutorialTips) + size(_instance->_generalTutorialTips);
}

bool LocalizationManager::TryGetRandomPlayerNameLocalContent(std::optional<Models::RandomPlayerName>& out) {
    // Reset first so that every false return leaves out empty.
    out.reset();
    if (!_instance) return false;
    auto it = _instance->_randomPlayerNameLocaleData.find(LocalizationData::GetSelectedLocale().name);
    if (it == _instance->_randomPlayerNameLocaleData.end()) return false;
    // With exceptions turned off, bad JSON gives a discarded value that is not an object; read
    // then fails and the error below is logged.
    auto j = nlohmann::json::parse(it->second, nullptr, false);
    Models::RandomPlayerName name;
    auto read = [&](const char* key, std::vector<std::string>& into) {
        if (!j.is_object() || !j.contains(key) || !j[key].is_array()) return false;
        for (auto& s : j[key]) {
            // Elements that are not strings are skipped, and an empty array is accepted. Only an
            // absent key or a value that is not an array counts as malformed.
            if (s.is_string()) into.push_back(s.get<std::string>());
        }
        return true;
    };
    if (!read("ingredients", name.ingredients) || !read("seasonings", name.seasonings)) {
        loom::Log::Error("LocalizationManager.TryGetRandomPlayerNameLocalContent: the word lists of " +
                         it->first + " are malformed");
        return false;
    }
    out = std::move(name);
    return true;
}

void LocalizationManager::OnLanguageChanged(const OnLanguageChangedEvent& evt) {
    // Stored before the popup texts are fetched, and those follow the stored code, so the restart
    // message is already requested in the new language. Fonts and tips loaded for this run are not
    // rebuilt here.
    loom::PlayerPrefs::SetString(kLanguageKey, evt.LanguageCode);
    auto data = std::make_shared<GenericPopupData>();
    data->SetupPopup(LocalizationData::GetLocaleString("PopupText", "RestartRequired"),
                     LocalizationData::GetLocaleString("PopupText", "UpdateLocaleContext"),
                     [] { loom::Application::Quit(); });
    GenericPopUpHelper::ShowPopup(data);
}

void LocalizeFont::Awake() {
    if (Settings::ApplicationSettings::IsDedicatedServer()) return;
    loom::Handle<LocalizeFont> self(this);
    auto init = LocalizationSettings::Instance().InitializationOperation();
    // The handle and the task are parameters, not captures: the coroutine frame keeps its own
    // parameters, whereas captures would vanish with the temporary lambda at the first suspension.
    [](loom::Handle<LocalizeFont> self, loom::Task<void> init) -> loom::Task<void> {
        co_await init;
        // The component may have been destroyed during the wait, so the handle is tested before
        // any use.
        if (!self) co_return;
        const FontAsset* font = LocalizationManager::GetFontAsset(self->_fontType);
        if (!font) {
            loom::Log::Warning("LocalizationManager - No Asset was found!");
            co_return;
        }
        if (LocalizeFont::applyFont) LocalizeFont::applyFont(*self->gameObject(), *font);
    }(self, init);
}

}  // namespace Quillmoor::Localization
