/*
 * Reads the locale list and the string tables into a separate bundle and hands it to the singleton
 * only when the read is complete. Configure picks the folder and clears the state,
 * InitializationOperation starts ReadFolder, and Apply moves the result into the members. Until
 * Apply has run, the lookups find no locale and no table.
 */
#include "platform/localization/LocalizationSettings.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/content/BundleFiles.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace loom::localization {

namespace fs = std::filesystem;

// Keeps a read apart from the live members, so the worker thread fills it without touching the
// singleton. Problems travel along as text and are logged in Apply.
struct LocalizationSettings::Loaded {
    std::vector<Locale> locales;
    std::string defaultCode;
    std::map<std::string, std::string, std::less<>> systemLanguages;
    std::map<std::string, StringTable, std::less<>> tables;
    std::vector<std::string> problems;
};

namespace {
LocalizationSettings::Loaded ReadFolder(const std::string& folder);
}

LocalizationSettings& LocalizationSettings::Instance() {
    static LocalizationSettings settings;
    return settings;
}

// useFallback_ is left as it was.
void LocalizationSettings::Configure(std::string folder) {
    folder_ = std::move(folder);
    locales_.clear();
    defaultCode_.clear();
    systemLanguages_.clear();
    tables_.clear();
    selected_ = Locale{};
    initialized_ = false;
    initializing_.reset();
    // Replacing the pointer expires the weak_ptr held by a read still under way, which then drops
    // its result. Only the object's lifetime counts; its value is not read.
    generation_ = std::make_shared<int>(0);
}

Task<void> LocalizationSettings::InitializationOperation() {
    // Repeated calls share the first call's task, so the folder is read once per Configure.
    if (initializing_) return *initializing_;
    std::string folder =
        folder_.empty() ? (fs::path(Application::streamingAssetsPath()) / "Localization").string() : folder_;
    // Without an engine the read runs on the calling thread and the returned task is already
    // completed.
    if (!Engine::CurrentOrNull()) {
        Apply(ReadFolder(folder));
        initializing_ = Task<void>::CompletedTask();
        return *initializing_;
    }
    std::weak_ptr<int> generation = generation_;
    auto reading = RunOnWorker([folder] { return ReadFolder(folder); });
    // The coroutine takes its state as parameters because these are copied into its frame;
    // captures would live in the lambda object, which is gone at the end of this statement.
    initializing_ = [](LocalizationSettings* self, Task<Loaded> reading,
                       std::weak_ptr<int> generation) -> Task<void> {
        Loaded loaded = co_await reading;
        // A Configure in the meantime started over; its own read applies.
        if (!generation.lock()) co_return;
        self->Apply(std::move(loaded));
    }(this, reading, generation);
    return *initializing_;
}

void LocalizationSettings::Apply(Loaded loaded) {
    for (auto& p : loaded.problems) Log::Error("LocalizationSettings: " + p);
    locales_ = std::move(loaded.locales);
    defaultCode_ = std::move(loaded.defaultCode);
    systemLanguages_ = std::move(loaded.systemLanguages);
    tables_ = std::move(loaded.tables);
    // Set even when problems were logged: without locales.json there are no locales and no tables,
    // yet the initialisation counts as done.
    initialized_ = true;
}

// The pointer aims into locales_, so it must not be kept across a Configure or Apply. Of two
// locales with the same code, the first is found.
const Locale* LocalizationSettings::GetLocale(std::string_view code) const {
    for (auto& l : locales_) {
        if (l.code == code) return &l;
    }
    return nullptr;
}

// When the default code matches no locale, the first of the list stands in, and an empty Locale
// when the list is empty too.
Locale LocalizationSettings::defaultLocale() const {
    if (auto* l = GetLocale(defaultCode_)) return *l;
    return locales_.empty() ? Locale{} : locales_.front();
}

std::string LocalizationSettings::CodeForSystemLanguage(SystemLanguage language) const {
    auto it = systemLanguages_.find(std::string_view(ToString(language)));
    if (it != systemLanguages_.end()) return it->second;
    return defaultLocale().code;
}

const StringTable* LocalizationSettings::GetTable(std::string_view tableName) const {
    auto it = tables_.find(tableName);
    return it == tables_.end() ? nullptr : &it->second;
}

std::optional<std::string> LocalizationSettings::GetLocalizedString(std::string_view tableName,
                                                                    std::string_view key,
                                                                    const Locale& locale,
                                                                    FallbackBehavior fallback,
                                                                    std::span<const FormatArg> args) const {
    const StringTable* table = GetTable(tableName);
    if (!table) return std::nullopt;
    const std::string* text = table->Find(key, locale.code);
    bool useFallback = fallback == FallbackBehavior::UseFallback ||
                       (fallback == FallbackBehavior::UseProjectSettings && useFallback_);
    // "OnlyEnglish" asked in "zh-TW" with default "en" finds no text above, then "Hello" here.
    if (!text && useFallback) text = table->Find(key, defaultLocale().code);
    if (!text) return std::nullopt;
    // Without arguments the text is returned unformatted, so a placeholder such as {0} stays in
    // it.
    if (args.empty()) return *text;
    return FormatArgs(*text, args);
}

namespace {
LocalizationSettings::Loaded ReadFolder(const std::string& folder) {
    LocalizationSettings::Loaded out;
    std::string localesPath = (fs::path(folder) / "locales.json").string();
    auto text = content::ReadWholeFile(localesPath);
    if (!text) {
        out.problems.push_back("no locale list at '" + localesPath + "'");
        return out;
    }
    // With exceptions off, bad JSON comes back as a discarded value, which the next check catches
    // before any member is accessed.
    auto j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("locales") || !j["locales"].is_array()) {
        out.problems.push_back("the locale list '" + localesPath + "' is malformed");
        return out;
    }
    for (auto& l : j["locales"]) {
        if (!l.is_object() || !l.contains("code") || !l["code"].is_string() || !l.contains("name") ||
            !l["name"].is_string()) {
            out.problems.push_back("a locale of '" + localesPath + "' lacks its code or name");
            continue;
        }
        out.locales.push_back({l["code"].get<std::string>(), l["name"].get<std::string>()});
    }
    if (j.contains("default") && j["default"].is_string()) out.defaultCode = j["default"].get<std::string>();
    if (j.contains("systemLanguages") && j["systemLanguages"].is_object()) {
        for (auto& [language, code] : j["systemLanguages"].items()) {
            if (code.is_string()) out.systemLanguages[language] = code.get<std::string>();
        }
    }
    // With the error code, a missing Tables folder yields no files instead of throwing.
    std::error_code ec;
    std::vector<fs::path> files;
    for (auto& f : fs::directory_iterator(fs::path(folder) / "Tables", ec)) {
        if (f.path().extension() == ".json") files.push_back(f.path());
    }
    // Directory order is unspecified. Sorting settles which file wins when two carry the same
    // table name: of a.json and b.json, b.json replaces a.json below.
    std::sort(files.begin(), files.end());
    for (auto& f : files) {
        auto tableText = content::ReadWholeFile(f.string());
        std::string error;
        auto table = tableText ? StringTable::Parse(*tableText, &error) : std::nullopt;
        if (!table) {
            out.problems.push_back("the string table '" + f.filename().string() +
                                   "' is left out: " + (tableText ? error : std::string("cannot be read")));
            continue;
        }
        // Copied first, because name() refers into the table that is moved from next. Tables are
        // keyed by this name, not by their file name.
        std::string name = table->name();
        out.tables.insert_or_assign(name, std::move(*table));
    }
    return out;
}
}  // namespace

}  // namespace loom::localization
