/*
 * Turns a fetched news list into texts in the player's language and keeps the read marks in
 * PlayerPrefs as JSON. A fetch hands its list to OnFetchNewsListSuccess, which stores it, rebuilds
 * the localized copy and reloads the stored marks before the success callback runs. The localized
 * copy depends on the selected locale, so InitNewsLocaleData has to run again after a language
 * change. Read marks are keyed by the news timestamp, and a new mark rewrites the whole stored
 * record.
 */
#include "social/news/NewsUILogic.h"

#include <algorithm>
#include <utility>

#include <nlohmann/json.hpp>

#include "backend/facade/APIManager.h"
#include "core/localization/LocalizationData.h"
#include "core/services/Logger.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/TimeZoneInfo.h"
#include "platform/localization/LocalizationSettings.h"

namespace Quillmoor {

namespace {

// GetLocale gives a pointer that is null for a code without an available locale; an empty Locale
// stands in, so the caller needs no check.
loom::localization::Locale AvailableLocale(const std::string& code) {
    const auto* locale = loom::localization::LocalizationSettings::Instance().GetLocale(code);
    return locale ? *locale : loom::localization::Locale{};
}

}  // namespace

NewsDataByLocale::NewsDataByLocale(const std::string& localeCode, std::string title, std::string content,
                                   int64_t date)
    : Locale(AvailableLocale(localeCode)), Title(std::move(title)), Content(std::move(content)), Date(date) {}

NewsUILogic::NewsUILogic(UserRuntimeData* userRuntimeData, IMessageHub* hub)
    : SystemLogic(userRuntimeData, hub) {}

// The callbacks are taken by value because the coroutine resumes after the caller's own objects
// may be gone. The logic itself must live until the request ends.
loom::Task<void> NewsUILogic::TryFetchNewsList(std::function<void()> onSuccess,
                                               std::function<void()> onFailed) {
    auto request = APIs::APIManager::FetchNewsList();
    auto list = co_await request;
    // An empty list still counts as a success; only a missing one leads to `onFailed`.
    if (list) {
        OnFetchNewsListSuccess(std::move(*list));
        if (onSuccess) onSuccess();
    } else if (onFailed) {
        onFailed();
    }
}

void NewsUILogic::OnFetchNewsListSuccess(std::vector<NewsData> newsList) {
    _newsDataList = std::move(newsList);
    // Set before InitNewsLocaleData, which returns at once while this is false.
    fetched_ = true;
    InitNewsLocaleData();
    GetReadNewsTimestampAsIDList();
}

// Maps the backend's language keys to locale codes: "zh" gives "zh-TW", "jp" gives "ja", and
// another key such as "en" passes unchanged.
std::string NewsUILogic::GetLocaleCode(const std::string& locale) {
    if (locale == "zh") return "zh-TW";
    if (locale == "jp") return "ja";
    return locale;
}

void NewsUILogic::InitNewsLocaleData() {
    if (!fetched_) return;
    // Starts over with an empty list, so after a missing locale the result is present but empty,
    // while before the first fetch it is none.
    _currentLocaleNewsData.emplace();
    const auto& settings = loom::localization::LocalizationSettings::Instance();
    const auto selected = Localization::LocalizationData::GetSelectedLocale();
    std::optional<std::string> chosen;
    // The first news item alone decides the language key for the whole list.
    if (!_newsDataList.empty() && _newsDataList.front().title) {
        for (const auto& [key, title] : *_newsDataList.front().title) {
            const auto* locale = settings.GetLocale(GetLocaleCode(key));
            // There is no break, so the last match in key order wins: with both "zh" and "zh-TW"
            // present, both map to "zh-TW" and the key "zh-TW" is kept.
            if (locale && *locale == selected) chosen = key;
        }
    }
    if (!chosen) {
        Logger::LogError("InitNewsLocaleData(): No news locale found for selected locale!}");
        return;
    }
    // The mapped code names the locale, but the texts below are looked up by the backend's own
    // key: "jp" for the text, "ja" for the locale.
    const std::string code = GetLocaleCode(*chosen);
    for (const auto& news : _newsDataList) {
        const size_t titles = news.title ? news.title->size() : 0;
        const size_t contents = news.content ? news.content->size() : 0;
        if (titles != contents) {
            Logger::LogError(
                "InitNewsLocaleData(): Failed! News title count is not equal to News content count!. Please "
                "make "
                "sure title length is the same as content length!");
            return;
        }
        // A news item without the chosen language shows empty texts.
        auto text = [&](const Nullable<std::map<std::string, std::string>>& texts) {
            if (!texts) return std::string();
            auto it = texts->find(*chosen);
            return it == texts->end() ? std::string() : it->second;
        };
        _currentLocaleNewsData->emplace_back(code, text(news.title), text(news.content), news.date);
    }
}

void NewsUILogic::ReadNews(int64_t postTimestamp) {
    // Returning early keeps a timestamp from being listed twice and saves a write. The stored
    // record must be loaded before, since the save below replaces it as a whole.
    if (HasNewsBeenRead(postTimestamp)) return;
    _readNewsTimestampAsIDList.push_back(postTimestamp);
    SaveReadNewsTimestampAsIDList();
}

bool NewsUILogic::HasNewsBeenRead(int64_t postTimestamp) const {
    return std::find(_readNewsTimestampAsIDList.begin(), _readNewsTimestampAsIDList.end(), postTimestamp) !=
           _readNewsTimestampAsIDList.end();
}

void NewsUILogic::GetReadNewsTimestampAsIDList() {
    const std::string text = loom::PlayerPrefs::GetString(ReadNewsListKey, "");
    if (text.empty()) {
        _readNewsTimestampAsIDList.clear();
        return;
    }
    try {
        const auto json = nlohmann::json::parse(text);
        std::vector<int64_t> list;
        // A record with the key missing or null gives an empty list.
        if (json.contains("ReadNewsTimestampAsIDList") && !json.at("ReadNewsTimestampAsIDList").is_null())
            list = json.at("ReadNewsTimestampAsIDList").get<std::vector<int64_t>>();
        // Assigned only after the whole record was read, so a parse or type error leaves the list
        // in memory as it was.
        _readNewsTimestampAsIDList = std::move(list);
    } catch (const std::exception& e) {
        Logger::LogError(std::string("Failed to deserialize ReadNewsData: ") + e.what());
    }
}

void NewsUILogic::SaveReadNewsTimestampAsIDList() {
    nlohmann::json record = {{"ReadNewsTimestampAsIDList", _readNewsTimestampAsIDList}};
    loom::PlayerPrefs::SetString(ReadNewsListKey, record.dump());
}

std::string NewsUILogic::DateText(const std::string& dateLabel, int64_t dateMilliseconds) {
    const auto instant = loom::DateTime::FromUnixMilliseconds(dateMilliseconds);
    const auto zone = loom::TimeZoneInfo::FindSystemTimeZoneById("Asia/Hong_Kong");
    // Hong Kong is at UTC+8, so adding 8 hours gives the same clock time where the system lacks
    // the zone. For example 1700000000000 is 22:13 UTC on 14 November 2023 and reads "15/11/2023
    // 06:13 AM".
    const auto local = zone ? loom::TimeZoneInfo::ConvertTime(instant, *zone) : instant.AddHours(8);
    return dateLabel + ": " + local.ToString("dd/MM/yyyy hh:mm tt") + " (HKT)";
}

}  // namespace Quillmoor
