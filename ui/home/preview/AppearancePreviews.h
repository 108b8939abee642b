#pragma once
// Two developer previews, each the component of its own scene, that browse
// every appearance part: one cat with a choice per part (every code of the
// cat sprite data) and a choice of complete cats (the metadata file's cats
// under their token ids, then the character definitions under id + 1000),
// and one companion with a choice per trait slot. Each makes its screen
// itself, without the screen registry and without a hub.
//
// The metadata file and the packages are read from the local folders only
// and at most kMaxPreviewFileBytes long; a malformed file is logged and
// offers nothing.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/player/TraitDictionary.h"
#include "backend/records/APIProfile.h"
#include "core/data/PlayerMirelDisplayData.h"
#include "core/ui/ViewLogic.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace loom {
class Scene;
}
namespace loom::ui {
class UIComboBox;
}
namespace Quillmoor {
class CatCharacterSO;
class DisplayMirelSpriteData;
}  // namespace Quillmoor
namespace Quillmoor::CatsPreview {
class UI_CatsPreviewView;
}
namespace Quillmoor::SableBeanPreview {
class UI_SableBeanPreviewView;
}
namespace Quillmoor::Home {
class IsoCatDisplay;
class PlayerMirelData;
class PlayerSableBeanData;
class SableBeanDisplay;
class SableBeanSpriteData;
}  // namespace Quillmoor::Home

namespace Quillmoor::Home::Preview {

inline constexpr size_t kMaxPreviewFileBytes = 4u << 20;
inline constexpr const char* kCatsMetadataFile = "Data/mirels";

// The text of a local file of at most kMaxPreviewFileBytes; none (logged)
// when it is missing or longer.
std::optional<std::string> ReadLocalText(const std::string& path);
// Adds a package of the local package folder ("CatsPreview") and registers
// its classes; false (logged) when it cannot be read.
bool AddLocalPreviewPackage(const std::string& name);

enum class CatPart : int32_t { B = 0, HH, HA, IB, NE, CLF, FA, E, M, W, T };
inline constexpr const char* kCatPartNames[] = {"B", "HH", "HA", "IB", "NE", "CLF", "FA", "E", "M", "W", "T"};

class CatsPreviewViewLogic;
class SableBeanPreviewViewLogic;

class AllMirelsPreview final : public loom::Component {
public:
    LOOM_COMPONENT(AllMirelsPreview)

    // Scene values.
    loom::Handle<PlayerMirelData> playerMirelData;
    loom::Handle<IsoCatDisplay> catDisplay;
    const DisplayMirelSpriteData* displayMirelSpriteData = nullptr;
    std::vector<const CatCharacterSO*> CatCharacterSOList;

    std::vector<PlayerMirelDisplayData> catsMetaData;
    std::vector<std::string> Cat_Ids;
    int32_t currentCatIndex = 0;

    const std::vector<std::string>& PartIds(CatPart part) const { return _ids[static_cast<size_t>(part)]; }
    int32_t PartIndex(CatPart part) const { return _index[static_cast<size_t>(part)]; }
    CatsPreviewViewLogic* screen() const { return catsPreviewViewLogic.get(); }

    void ChangeDisplayCat(int32_t count);
    void SetMirelData(int32_t newIndex, const std::function<void()>& callBack);
    void SetPartData(std::string_view partName, int32_t newIndex);
    // Reads the metadata document; a malformed one is logged and adds no cat.
    void LoadAllMirels(std::string_view metadataText);
    PlayerMirelDisplayData AttributesToPlayerMirelDisplayData(const APINFT::Details& catMetadata) const;
    static CatPart ConvertStringToCatPart(std::string_view name);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    std::string* Field(CatPart part) const;
    std::vector<std::string> _ids[11];
    int32_t _index[11] = {};
    std::optional<TraitDictionary> traitDictionary;
    std::shared_ptr<CatsPreviewViewLogic> catsPreviewViewLogic;
};

class AllSableBeansPreview final : public loom::Component {
public:
    LOOM_COMPONENT(AllSableBeansPreview)

    loom::Handle<PlayerSableBeanData> playerSableBeanData;
    loom::Handle<SableBeanDisplay> sableBeanDisplay;
    const SableBeanSpriteData* sableBeanSpriteData = nullptr;

    std::vector<std::string> B_Ids, H_Ids, IB_Ids, F_Ids, T_Ids;
    int32_t currentBIndex = 0, currentIBIndex = 0, currentHIndex = 0, currentTIndex = 0, currentEIndex = 0;

    SableBeanPreviewViewLogic* screen() const { return _viewLogic.get(); }

    void SetupDefaultSableBean();
    void LoadAllSableBeanTraits();
    void SetPartData(std::string_view partName, int32_t newIndex);
    // The list and index of a slot name ("B", "H", "IB", "T", "F"); none otherwise.
    std::vector<std::string>* IdsOf(std::string_view slot);
    int32_t* IndexOf(std::string_view slot);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    std::shared_ptr<SableBeanPreviewViewLogic> _viewLogic;
};

// What both preview screens share: the part lists and their buttons.
class PartPreviewViewLogic : public ViewLogic {
public:
    using ViewLogic::ViewLogic;

    // The codes as shown items ("NULL" for the empty one), then the selection.
    static void AssignCatPartList(loom::ui::UIComboBox* comboBox, const std::vector<std::string>& source,
                                  int32_t selectedIndex);
    void CatPartComboBoxOnChange(loom::ui::UIComboBox* comboBox);
    void CatPartPreviousButtonOnClick(loom::ui::UIComboBox* comboBox);
    void CatPartNextButtonOnClick(loom::ui::UIComboBox* comboBox);

protected:
    virtual void SetPartData(const std::string& partName, int32_t index) = 0;
    // Wires the part item's combo box and buttons.
    void WirePart(loom::ui::UIObject* part);
};

class CatsPreviewViewLogic final : public PartPreviewViewLogic {
public:
    CatsPreviewViewLogic(std::shared_ptr<SystemLogic> systemLogic, IMessageHub* hub, std::string packageName,
                         std::string viewName, AllMirelsPreview* preview, EViewLogicID id);
    void CreateView(const ViewInfo* viewInfo) override;
    void OnBeforeRemove() override;
    void CatComboBoxOnChange();
    void ReassignCatPart();
    static void UpdateCatPartComboBoxIndex(loom::ui::UIComboBox* comboBox, int32_t selectedIndex);

protected:
    void SetPartData(const std::string& partName, int32_t index) override;

private:
    void SelectCat(int32_t index);
    void EnterCatId();
    AllMirelsPreview* _allMirelsPreview;
    std::shared_ptr<CatsPreview::UI_CatsPreviewView> CatsPreviewView;
};

class SableBeanPreviewViewLogic final : public PartPreviewViewLogic {
public:
    SableBeanPreviewViewLogic(std::shared_ptr<SystemLogic> systemLogic, IMessageHub* hub,
                              std::string packageName, std::string viewName, AllSableBeansPreview* preview,
                              EViewLogicID id);
    void CreateView(const ViewInfo* viewInfo) override;
    void OnBeforeRemove() override;

protected:
    void SetPartData(const std::string& partName, int32_t index) override;

private:
    AllSableBeansPreview* _allSableBeansPreview;
    std::shared_ptr<SableBeanPreview::UI_SableBeanPreviewView> _view;
};

// The preview scenes: the preview cat (front-left catalogue of the data
// manager) or the preview companion (its shipped front catalogue), each with
// its preview component.
inline constexpr const char* kCatsPreviewScene = "CatsPreviewScene";
inline constexpr const char* kSableBeanPreviewScene = "SableBeanPreviewScene";
void BuildCatsPreviewScene(loom::Scene& scene);
void BuildSableBeanPreviewScene(loom::Scene& scene);

}  // namespace Quillmoor::Home::Preview
