#pragma once
// The news screen's data: the last fetched news list, the same list in the
// player's language, and which news the player has opened, remembered on
// the device under "ReadNewsListID" (never on the backend).
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backend/records/RewardRecords.h"
#include "core/ui/ViewLogic.h"
#include "platform/engine/Task.h"
#include "platform/localization/Locale.h"

namespace Quillmoor {

// One news item in the chosen language.
struct NewsDataByLocale {
    loom::localization::Locale Locale;  // empty when no available locale has the code
    std::string Title;
    std::string Content;
    int64_t Date = 0;  // Unix milliseconds; the item's identity

    NewsDataByLocale(const std::string& localeCode, std::string title, std::string content, int64_t date);
};

// The stored record of the opened news.
struct ReadNewsData {
    std::vector<int64_t> ReadNewsTimestampAsIDList;
};

class NewsUILogic : public SystemLogic {
public:
    static constexpr const char* ReadNewsListKey = "ReadNewsListID";

    NewsUILogic(UserRuntimeData* userRuntimeData, IMessageHub* hub);

    // With a list: keeps it, then `onSuccess`; without (after the backend's
    // error popup): `onFailed`. Either may be empty.
    loom::Task<void> TryFetchNewsList(std::function<void()> onSuccess, std::function<void()> onFailed);
    void OnFetchNewsListSuccess(std::vector<NewsData> newsList);
    void InitNewsLocaleData();
    static std::string GetLocaleCode(const std::string& locale);

    void ReadNews(int64_t postTimestamp);
    bool HasNewsBeenRead(int64_t postTimestamp) const;
    void GetReadNewsTimestampAsIDList();
    void SaveReadNewsTimestampAsIDList();

    const std::optional<std::vector<NewsDataByLocale>>& CurrentLocaleNewsData() const {
        return _currentLocaleNewsData;
    }
    const std::vector<int64_t>& readNewsTimestampAsIDList() const { return _readNewsTimestampAsIDList; }

    // `dateLabel` + ": " + the date in Hong Kong time, "dd/MM/yyyy hh:mm tt",
    // + " (HKT)", whatever the machine's zone.
    static std::string DateText(const std::string& dateLabel, int64_t dateMilliseconds);

private:
    std::vector<NewsData> _newsDataList;
    bool fetched_ = false;
    std::optional<std::vector<NewsDataByLocale>> _currentLocaleNewsData;
    std::vector<int64_t> _readNewsTimestampAsIDList;
};

}  // namespace Quillmoor
