/*
 * Holds the display data and offer rules of store packs, and the texts and icons of achievements.
 * Both types are plain data assets: Reflect lists their stored fields, and the accessors return
 * these or resolve localized text on each call. Timing an offer and matching achievements to
 * backend rows are left to the code that reads them.
 */
#pragma once
// The store's time-limited packs and the achievements shown beside the backend's rows.

#include <cstdint>
#include <string>

#include "core/data/DataAssetBase.h"
#include "platform/localization/LocalizedString.h"

namespace loom::render {
class Sprite;
}

namespace Quillmoor {

// When a time-limited store pack is first offered.
enum class EFirstShowCondition : int32_t { AfterCompleteMission = 0, EnterSocialHub = 1 };

// A time-limited store pack, offered from the home space for `_packDuration`
// minutes after it is first offered (-1: without end).
class IAPPackSO : public DataAsset {
public:
    // A marker, not a length of time. Test for it before doing arithmetic: added as minutes, -1
    // would end the offer one minute before it began.
    static constexpr int32_t INDEFINITE_DURATION = -1;

    std::string _analyticsID;
    std::string _productID;
    loom::localization::LocalizedString _packTitle;
    AssetRef<loom::render::Sprite> _smallIcon;
    AssetRef<loom::render::Sprite> _largeIcon;
    loom::localization::LocalizedString _packLargeIconMessage;
    loom::localization::LocalizedString _packDiscountText;
    // The number handed to _packDiscountText when the text is built; the class does not use it to
    // change a price.
    int32_t _discount = 0;
    int32_t _packDuration = INDEFINITE_DURATION;
    EFirstShowCondition _firstShowCondition = EFirstShowCondition::AfterCompleteMission;
    // Goes with AfterCompleteMission. Under EnterSocialHub the accessor still returns whatever is
    // stored, so check FirstShowCondition() first.
    std::string _afterCompleteMissionID;

    const std::string& AnalyticsID() const { return _analyticsID; }
    const std::string& ProductID() const { return _productID; }
    // Returns the reference, not the sprite, so the caller decides when to resolve it. It points
    // into this asset and must not outlive it.
    const AssetRef<loom::render::Sprite>& SmallIcon() const { return _smallIcon; }
    const AssetRef<loom::render::Sprite>& LargeIcon() const { return _largeIcon; }
    std::string PackTitle() const { return _packTitle.GetLocalizedString(); }
    std::string PackLargeIconMessage() const { return _packLargeIconMessage.GetLocalizedString(); }
    // Passes _discount as an argument to the localized text, so a value of 30 can appear in the
    // wording without being written into each translation.
    std::string PackDiscountText() const { return _packDiscountText.GetLocalizedString(_discount); }
    EFirstShowCondition FirstShowCondition() const { return _firstShowCondition; }
    const std::string& AfterCompleteMissionID() const { return _afterCompleteMissionID; }
    int32_t PackDuration() const { return _packDuration; }

    static void Reflect(Fields<IAPPackSO>& f) {
        f.Inherit<DataAsset>()
            .Add("_analyticsID", &IAPPackSO::_analyticsID)
            .Add("_productID", &IAPPackSO::_productID)
            .Add("_packTitle", &IAPPackSO::_packTitle)
            .Add("_smallIcon", &IAPPackSO::_smallIcon)
            .Add("_largeIcon", &IAPPackSO::_largeIcon)
            .Add("_packLargeIconMessage", &IAPPackSO::_packLargeIconMessage)
            .Add("_packDiscountText", &IAPPackSO::_packDiscountText)
            .Add("_discount", &IAPPackSO::_discount)
            .Add("_packDuration", &IAPPackSO::_packDuration)
            .Add("_firstShowCondition", &IAPPackSO::_firstShowCondition)
            .Add("_afterCompleteMissionID", &IAPPackSO::_afterCompleteMissionID);
    }
};
// The title, description and icon of an achievement, which the backend's rows
// lack; `_id` is the backend's achievement id.
class AchievementDataSO : public DataAsset {
public:
    // Must equal the backend's id exactly for a row to find its title and icon.
    std::string _id;
    loom::localization::LocalizedString _localizedTitle;
    loom::localization::LocalizedString _localzedDescription;
    AssetRef<loom::render::Sprite> _icon;

    const std::string& ID() const { return _id; }
    std::string LocalizedTitle() const { return _localizedTitle.GetLocalizedString(); }
    std::string LocalizedDescription() const { return _localzedDescription.GetLocalizedString(); }
    // Resolves the reference itself, unlike the icon accessors of IAPPackSO, which leave that to
    // the caller.
    loom::render::Sprite* DisplayIcon() const { return _icon.Get(); }

    static void Reflect(Fields<AchievementDataSO>& f) {
        f.Inherit<DataAsset>()
            .Add("_id", &AchievementDataSO::_id)
            .Add("_localizedTitle", &AchievementDataSO::_localizedTitle)
            .Add("_localzedDescription", &AchievementDataSO::_localzedDescription)
            .Add("_icon", &AchievementDataSO::_icon);
    }
};

}  // namespace Quillmoor
