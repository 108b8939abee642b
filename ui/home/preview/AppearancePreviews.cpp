/*
 * Runs two preview scenes, one for cats and one for sable beans, in which a model is dressed part
 * by part from combo boxes. Each preview component's Start loads local UI packages, builds a
 * sorted list of codes per part and only then creates its screen, because the screen copies those
 * lists into its boxes. From then on a box index and a list index mean the same entry. A choice
 * goes from the box, by the name of the box's parent, to the component's SetPartData, which writes
 * the code into the display data and redraws the model. Picking a whole cat also flows back: the
 * component recalculates the part indices and the screen realigns its boxes.
 */
#include "ui/home/preview/AppearancePreviews.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "agents/records/PlayerUtilities.h"
#include "agents/records/TraitCode.h"
#include "core/data/CharacterDefinitions.h"
#include "core/data/DisplayMirelSpriteData.h"
#include "core/ui/PackageManager.h"
#include "generated/ui/CatsPreview.h"
#include "generated/ui/Common.h"
#include "generated/ui/CommonResource.h"
#include "generated/ui/SableBeanPreview.h"
#include "home/appearance/CatCatalogues.h"
#include "home/appearance/CatModels.h"
#include "home/appearance/IsoCatDisplay.h"
#include "home/appearance/PlayerMirelData.h"
#include "home/companion/SableBeanDisplay.h"
#include "home/companion/SableBeanSpriteData.h"
#include "platform/engine/Application.h"
#include "platform/engine/AssetRef.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/ui/UIPackage.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIWidgets.h"

namespace Quillmoor::Home::Preview {

namespace {

// A text without the separator comes back whole, so with '_' both "B12_front" and "B12" give
// "B12".
std::string UpToFirst(std::string_view text, char c) {
    const auto at = text.find(c);
    return std::string(at == std::string_view::npos ? text : text.substr(0, at));
}

// Several sprites can reduce to the same code; keeping the first alone gives the combo box one
// entry per code.
void AddOnce(std::vector<std::string>& list, const std::string& code) {
    if (std::find(list.begin(), list.end(), code) == list.end()) list.push_back(code);
}

// A code that is not listed gives 0, the same as the first entry, so the result does not prove
// that the code was found. An empty list gives 0 as well.
int32_t FirstIndexOf(const std::vector<std::string>& list, const std::string& code) {
    auto it = std::find(list.begin(), list.end(), code);
    return it == list.end() ? 0 : static_cast<int32_t>(it - list.begin());
}

// The text of an attribute value as the conversion reads it.
nlohmann::json AttributeValue(const nlohmann::json& value) {
    // A string is passed through because dump() would wrap it in quotes; a number 7 becomes the
    // text "7".
    return value.is_string() ? value : nlohmann::json(value.dump());
}

// Null for a child that is not a UI_CatPart. AssignCatPartList and UpdateCatPartComboBoxIndex both
// accept null, so callers pass the result on unchecked.
loom::ui::UIComboBox* ComboOf(loom::ui::UIObject* part) {
    auto* item = dynamic_cast<CatsPreview::UI_CatPart*>(part);
    return item ? item->m_ComboBox : nullptr;
}

}  // namespace

// Returns nullopt on failure, after logging it, while an empty file gives an empty string, so
// callers can tell the two apart.
std::optional<std::string> ReadLocalText(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) {
        loom::Log::Error("Preview: cannot read " + path);
        return std::nullopt;
    }
    // Tested before the string is allocated, so an oversized file costs no memory. A file of
    // exactly the limit is still read.
    if (size > kMaxPreviewFileBytes) {
        loom::Log::Error("Preview: " + path + " is larger than " + std::to_string(kMaxPreviewFileBytes) +
                         " bytes");
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::string text(static_cast<size_t>(size), '\0');
    // This one test covers a failed open as well, since the stream is then already in a failed
    // state, and a file that became shorter after its size was taken.
    if (!in.read(text.data(), static_cast<std::streamsize>(size))) {
        loom::Log::Error("Preview: cannot read " + path);
        return std::nullopt;
    }
    return text;
}

// The package is looked up as a folder with a description of the same name inside it, so "Common"
// resolves to Common/Common.json under the local package folder. False means that the text could
// not be read or was not accepted. The generated classes are bound only after the package was
// added, and only for the four names below; another name is added without binding and still
// returns true.
bool AddLocalPreviewPackage(const std::string& name) {
    const std::string path = (loom::ui::UIPackage::contentRoot() /
                              std::string(PackageManager::LocalPackageFolder) / name / (name + ".json"))
                                 .string();
    std::optional<std::string> text = ReadLocalText(path);
    if (!text || !loom::ui::UIPackage::AddPackageFromText(*text, path)) return false;
    if (name == "CatsPreview") CatsPreview::CatsPreviewBinder::BindAll();
    if (name == "SableBeanPreview") SableBeanPreview::SableBeanPreviewBinder::BindAll();
    if (name == "Common") Common::CommonBinder::BindAll();
    if (name == "CommonResource") CommonResource::CommonResourceBinder::BindAll();
    return true;
}

// ---------------------------------------------------------------------------
// AllMirelsPreview

CatPart AllMirelsPreview::ConvertStringToCatPart(std::string_view name) {
    // The position in kCatPartNames is cast straight to the enum, so the names and the CatPart
    // values must stay in the same order.
    for (size_t i = 0; i < std::size(kCatPartNames); ++i)
        if (name == kCatPartNames[i]) return static_cast<CatPart>(i);
    // An unknown name is treated as B, so callers cannot detect a wrong name from the result.
    return CatPart::B;
}

// Points into the live display record, so a write through it changes what the next redraw reads.
// It is null when the data component or its record is absent; callers test it before writing.
std::string* AllMirelsPreview::Field(CatPart part) const {
    PlayerMirelData* data = playerMirelData.Get();
    PlayerMirelDisplayData* record = data && data->DisplayData() ? data->DisplayData().get() : nullptr;
    if (!record) return nullptr;
    return PlayerUtilities::Field(*record, kCatPartNames[static_cast<size_t>(part)]);
}

// The order matters. The trait dictionary comes before LoadAllMirels, which converts attributes
// with it; the default record is set before the first cat is written over it, and remains if there
// are no cats; the view comes last because it copies the finished lists and the current index.
void AllMirelsPreview::Start() {
    for (const char* package : {"CommonResource", "CatsPreview"}) AddLocalPreviewPackage(package);
    currentCatIndex = 0;
    try {
        // If this throws, the optional stays empty and the preview goes on: cats from the metadata
        // are still listed, but with default-constructed records.
        traitDictionary.emplace("Data/TraitConfig");
    } catch (const std::exception& e) {
        loom::Log::Error(std::string("AllMirelsPreview.Start: ") + e.what());
    }
    const std::string metadata = loom::Application::streamingAssetsPath() + "/" + kCatsMetadataFile + ".json";
    // An unreadable file becomes an empty text, which skips the parsing; the part lists and the
    // character assets are loaded all the same.
    LoadAllMirels(ReadLocalText(metadata).value_or(std::string()));
    if (playerMirelData) playerMirelData->SetupDefaultCatDisplayData();
    // A step of 0 applies the current cat without moving.
    ChangeDisplayCat(0);
    catsPreviewViewLogic = std::make_shared<CatsPreviewViewLogic>(
        nullptr, nullptr, "CatsPreview", "CatsPreviewView", this, EViewLogicID::SableBeans);
    catsPreviewViewLogic->CreateView(nullptr);
}

// The screen works through the pointer to this component that it was given in Start, so it is
// taken down first. The checks cover a component destroyed before its view was created.
void AllMirelsPreview::OnDestroy() {
    if (catsPreviewViewLogic && catsPreviewViewLogic->IsCreated()) catsPreviewViewLogic->RemoveView();
    catsPreviewViewLogic.reset();
}

PlayerMirelDisplayData AllMirelsPreview::AttributesToPlayerMirelDisplayData(
    const APINFT::Details& catMetadata) const {
    if (!traitDictionary) return PlayerMirelDisplayData{};
    return PlayerUtilities::AttributesToPlayerMirelDisplayData(catMetadata, *traitDictionary);
}

// Fills three things that must agree: catsMetaData and Cat_Ids are parallel, one entry per cat at
// the same index, and _ids holds the codes per part. Everything is cleared first, so loading again
// does not double the entries.
void AllMirelsPreview::LoadAllMirels(std::string_view metadataText) {
    for (auto& ids : _ids) ids.clear();
    catsMetaData.clear();
    Cat_Ids.clear();
    // The empty string is the choice of wearing nothing in that part. B starts without it.
    for (size_t i = 0; i < std::size(_ids); ++i)
        if (static_cast<CatPart>(i) != CatPart::B) _ids[i].push_back(std::string());

    if (!metadataText.empty()) {
        try {
            const auto document = nlohmann::json::parse(metadataText);
            // at() throws when a key is missing and so rejects the whole file, whereas a missing
            // tokenId or attribute list is replaced by 0 or an empty array.
            for (const auto& entry : document.at("metadatas")) {
                const auto& inner = entry.at("metadata");
                APINFT::Details details;
                details.metadata.emplace();
                details.metadata->tokenId = inner.value("tokenId", 0);
                details.metadata->attributes.emplace();
                for (const auto& attribute : inner.value("attributes", nlohmann::json::array())) {
                    APINFT::Metadata::Attribute copy;
                    copy.trait_type = attribute.value("trait_type", std::string());
                    copy.value = AttributeValue(attribute.value("value", nlohmann::json("")));
                    details.metadata->attributes->push_back(std::move(copy));
                }
                // Converted first, then the id is added, so an exception in the conversion leaves
                // neither list longer than the other.
                catsMetaData.push_back(AttributesToPlayerMirelDisplayData(details));
                Cat_Ids.push_back(std::to_string(details.metadata->tokenId));
            }
        } catch (const std::exception& e) {
            // A broken file offers no cat of its own.
            loom::Log::Error(std::string("AllMirelsPreview.LoadAllMirels: ") + kCatsMetadataFile +
                             " is malformed: " + e.what());
            // Entries read before the error are dropped too: if the third cat is broken, the first
            // two go as well. Both lists are cleared together to stay parallel.
            catsMetaData.clear();
            Cat_Ids.clear();
        }
    }

    if (displayMirelSpriteData) {
        for (const auto& category : displayMirelSpriteData->catergories) {
            std::vector<std::string>* list = nullptr;
            // Most parts need an exact category name. HA and IB are left out here and matched
            // below by substring, so several categories can feed one of those lists. A name
            // containing both goes to HA, which is tried first.
            for (size_t i = 0; i < std::size(kCatPartNames); ++i) {
                const auto part = static_cast<CatPart>(i);
                if (part != CatPart::HA && part != CatPart::IB && category.name == kCatPartNames[i])
                    list = &_ids[i];
            }
            if (!list && category.name.find("HA") != std::string::npos)
                list = &_ids[static_cast<size_t>(CatPart::HA)];
            if (!list && category.name.find("IB") != std::string::npos)
                list = &_ids[static_cast<size_t>(CatPart::IB)];
            if (!list) continue;
            for (const auto& entry : category.catAssetData) {
                const std::string id = UpToFirst(entry.spriteId, '_');
                std::string code;
                // The listed code is built from the trait, not from the sprite id: a category
                // "IB-x" with number "2" would give "IB2". Without a matching trait the code stays
                // empty and merges with the blank entry where the list has one.
                if (std::optional<TraitCode> match = TraitCode::Find(id))
                    code = UpToFirst(match->category, '-') + match->number;
                AddOnce(*list, code);
            }
        }
    }
    // Has to happen before any index is taken from these lists. The order is by character, so the
    // blank entry comes first and "B10" stands before "B2".
    for (auto& ids : _ids) std::sort(ids.begin(), ids.end());

    for (const CatCharacterSO* character : CatCharacterSOList) {
        if (!character) continue;
        // Characters follow the metadata cats, and their ids are shifted: id 5 is listed as
        // "1005". If a token has that same id, EnterCatId finds the token, since it takes the
        // first match.
        Cat_Ids.push_back(std::to_string(character->id + 1000));
        catsMetaData.push_back(character->CatDisplayData());
    }
}

// Going past either end lands on the opposite end, whatever the size of the step: with 5 cats, +1
// from index 4 gives 0, but so does +3, and -1 from index 0 gives 4. With no cats nothing happens,
// which also keeps cats - 1 from becoming a negative index.
void AllMirelsPreview::ChangeDisplayCat(int32_t count) {
    const int32_t cats = static_cast<int32_t>(catsMetaData.size());
    if (cats == 0) return;
    currentCatIndex += count;
    if (currentCatIndex >= cats) currentCatIndex = 0;
    if (currentCatIndex < 0) currentCatIndex = cats - 1;
    SetMirelData(currentCatIndex, nullptr);
}

// Copies a whole cat into the display record and recalculates the index of each part. An index out
// of range changes nothing and does not run the callback.
void AllMirelsPreview::SetMirelData(int32_t newIndex, const std::function<void()>& callBack) {
    if (newIndex < 0 || newIndex >= static_cast<int32_t>(catsMetaData.size())) return;
    const PlayerMirelDisplayData& record = catsMetaData[static_cast<size_t>(newIndex)];
    currentCatIndex = newIndex;
    for (size_t i = 0; i < std::size(kCatPartNames); ++i) {
        const auto part = static_cast<CatPart>(i);
        const std::string* value = PlayerUtilities::Field(record, kCatPartNames[i]);
        // A part that the record lacks is written as empty, so nothing of the previous cat stays
        // on the model.
        const std::string code = value ? *value : std::string();
        if (std::string* field = Field(part)) *field = code;
        // When the code is not in the list, the record still gets it, while the index falls back
        // to 0.
        _index[i] = FirstIndexOf(_ids[i], code);
    }
    // Redrawn once, after all parts are written, so no mixture of two cats is shown. The callback
    // follows because it reads the new indices back into the boxes.
    if (catDisplay) catDisplay->Local_SetCatDisplay(nullptr);
    if (callBack) callBack();
}

// Changes one part and leaves the others and currentCatIndex alone. An index outside that part's
// list is ignored without a redraw; an unknown part name acts on B, through
// ConvertStringToCatPart.
void AllMirelsPreview::SetPartData(std::string_view partName, int32_t newIndex) {
    const CatPart part = ConvertStringToCatPart(partName);
    const auto& ids = _ids[static_cast<size_t>(part)];
    if (newIndex < 0 || newIndex >= static_cast<int32_t>(ids.size())) return;
    _index[static_cast<size_t>(part)] = newIndex;
    if (std::string* field = Field(part)) *field = ids[static_cast<size_t>(newIndex)];
    if (catDisplay) catDisplay->Local_SetCatDisplay(nullptr);
}

// ---------------------------------------------------------------------------
// AllSableBeansPreview

void AllSableBeansPreview::Start() {
    for (const char* package : {"Common", "CatsPreview", "SableBeanPreview"}) AddLocalPreviewPackage(package);
    SetupDefaultSableBean();
    currentBIndex = currentIBIndex = currentHIndex = currentTIndex = currentEIndex = 0;
    LoadAllSableBeanTraits();
    _viewLogic = std::make_shared<SableBeanPreviewViewLogic>(
        nullptr, nullptr, "SableBeanPreview", "SableBeanPreviewView", this, EViewLogicID::SableBeans);
    _viewLogic->CreateView(nullptr);
}

// Takes the screen down before this component goes, since the screen calls back into it through
// the pointer handed over in Start.
void AllSableBeansPreview::OnDestroy() {
    if (_viewLogic && _viewLogic->IsCreated()) _viewLogic->RemoveView();
    _viewLogic.reset();
}

void AllSableBeansPreview::SetupDefaultSableBean() {
    if (!playerSableBeanData) return;
    PlayerSableBeanDisplayData& record = playerSableBeanData->displayData;
    // B alone decides whether the record counts as filled; one that has B but lacks other parts is
    // kept as it is.
    if (!record.B.empty()) return;
    record.B = "B1";
    record.H = "H9";
    record.IB = "IB1";
    record.T = "T1-B1";
    record.F = "F1";
}

// Null marks a name that is not a slot; callers rely on this to skip other children and
// categories. The names must match those in IndexOf, because both results are used as a pair.
std::vector<std::string>* AllSableBeansPreview::IdsOf(std::string_view slot) {
    if (slot == "B") return &B_Ids;
    if (slot == "H") return &H_Ids;
    if (slot == "IB") return &IB_Ids;
    if (slot == "T") return &T_Ids;
    if (slot == "F") return &F_Ids;
    return nullptr;
}

int32_t* AllSableBeansPreview::IndexOf(std::string_view slot) {
    if (slot == "B") return &currentBIndex;
    if (slot == "H") return &currentHIndex;
    if (slot == "IB") return &currentIBIndex;
    if (slot == "T") return &currentTIndex;
    // The index of slot F is kept in currentEIndex, in line with F_Ids being filled from category
    // E.
    if (slot == "F") return &currentEIndex;
    return nullptr;
}

void AllSableBeansPreview::LoadAllSableBeanTraits() {
    // Each list restarts with one blank entry, so loading again does not double the codes and each
    // slot can be emptied.
    for (auto* list : {&B_Ids, &H_Ids, &IB_Ids, &F_Ids, &T_Ids}) {
        list->clear();
        list->push_back(std::string());
    }
    if (sableBeanSpriteData) {
        for (const auto& category : sableBeanSpriteData->catergories) {
            // The face list is made of the eye codes.
            std::vector<std::string>* list = category.Name == "E"   ? &F_Ids
                                             : category.Name == "F" ? nullptr
                                                                    : IdsOf(category.Name);
            if (!list) continue;
            // Cutting at the underscore keeps a hyphen, so "T1-B1_side" is listed as "T1-B1".
            for (const auto& entry : category.SableBeanTraitsSpriteData)
                AddOnce(*list, UpToFirst(entry.SpriteId, '_'));
        }
    }
    // The blank entry sorts to index 0, where the indices reset in Start point.
    for (auto* list : {&B_Ids, &H_Ids, &IB_Ids, &F_Ids, &T_Ids}) std::sort(list->begin(), list->end());
}

// Writes one slot of the shared record. An unknown slot, an index out of range or missing data
// skips the write, but the display is refreshed in each case.
void AllSableBeansPreview::SetPartData(std::string_view partName, int32_t newIndex) {
    std::vector<std::string>* ids = IdsOf(partName);
    int32_t* index = IndexOf(partName);
    if (ids && index && newIndex >= 0 && newIndex < static_cast<int32_t>(ids->size()) &&
        playerSableBeanData) {
        *index = newIndex;
        PlayerSableBeanDisplayData& record = playerSableBeanData->displayData;
        // The last branch needs no test of its own: IdsOf has already limited the name to the five
        // slots, so only F is left.
        std::string* field = partName == "B"    ? &record.B
                             : partName == "H"  ? &record.H
                             : partName == "IB" ? &record.IB
                             : partName == "T"  ? &record.T
                                                : &record.F;
        *field = (*ids)[static_cast<size_t>(newIndex)];
    }
    if (sableBeanDisplay) sableBeanDisplay->SetSableBeanDisplay();
}

// ---------------------------------------------------------------------------
// Screens

void PartPreviewViewLogic::AssignCatPartList(loom::ui::UIComboBox* comboBox,
                                             const std::vector<std::string>& source, int32_t selectedIndex) {
    // Appends to items and values in step, so the box index equals the index in the source list.
    // Nothing is cleared, so a second call on the same box would double its entries. The blank
    // code is shown as "NULL" while its value stays empty.
    if (!comboBox) return;
    for (const auto& code : source) {
        comboBox->items.push_back(code.empty() ? "NULL" : code);
        comboBox->values.push_back(code);
    }
    comboBox->SetSelectedIndex(selectedIndex);
}

void PartPreviewViewLogic::CatPartComboBoxOnChange(loom::ui::UIComboBox* comboBox) {
    // The box itself does not know its part; the name of its parent item is the part name that the
    // preview looks up.
    if (comboBox && comboBox->parent()) SetPartData(comboBox->parent()->name(), comboBox->selectedIndex());
}

// Wraps from the first entry to the last: with 4 entries, 0 becomes 3. With nothing selected, -1
// becomes -2 and also ends at 3. The new index is handed to SetPartData here, without depending on
// the box to raise its change event.
void PartPreviewViewLogic::CatPartPreviousButtonOnClick(loom::ui::UIComboBox* comboBox) {
    if (!comboBox || comboBox->items.empty()) return;
    int32_t index = comboBox->selectedIndex() - 1;
    if (index < 0) index = static_cast<int32_t>(comboBox->items.size()) - 1;
    comboBox->SetSelectedIndex(index);
    if (comboBox->parent()) SetPartData(comboBox->parent()->name(), index);
}

// Wraps from the last entry to the first; with nothing selected, -1 becomes 0, the first entry.
void PartPreviewViewLogic::CatPartNextButtonOnClick(loom::ui::UIComboBox* comboBox) {
    if (!comboBox || comboBox->items.empty()) return;
    int32_t index = comboBox->selectedIndex() + 1;
    if (index >= static_cast<int32_t>(comboBox->items.size())) index = 0;
    comboBox->SetSelectedIndex(index);
    if (comboBox->parent()) SetPartData(comboBox->parent()->name(), index);
}

// Children that are not a UI_CatPart or have no box are left alone, and either button may be
// absent. The handlers hold this screen and the box as plain pointers, so they must not run after
// either is gone.
void PartPreviewViewLogic::WirePart(loom::ui::UIObject* part) {
    auto* item = dynamic_cast<CatsPreview::UI_CatPart*>(part);
    if (!item || !item->m_ComboBox) return;
    loom::ui::UIComboBox* combo = item->m_ComboBox;
    combo->onChanged.Set([this, combo] { CatPartComboBoxOnChange(combo); });
    if (item->m_PreviousButton)
        item->m_PreviousButton->onClick.Set([this, combo] { CatPartPreviousButtonOnClick(combo); });
    if (item->m_NextButton)
        item->m_NextButton->onClick.Set([this, combo] { CatPartNextButtonOnClick(combo); });
}

CatsPreviewViewLogic::CatsPreviewViewLogic(std::shared_ptr<SystemLogic> systemLogic, IMessageHub* hub,
                                           std::string packageName, std::string viewName,
                                           AllMirelsPreview* preview, EViewLogicID id)
    : PartPreviewViewLogic(std::move(systemLogic), hub, std::move(packageName), std::move(viewName), id),
      _allMirelsPreview(preview) {}

void CatsPreviewViewLogic::CreateView(const ViewInfo* viewInfo) {
    // Has to run first: RootAs fetches the typed root of the view that this call creates.
    ViewLogic::CreateView(viewInfo);
    CatsPreviewView = RootAs<CatsPreview::UI_CatsPreviewView>();
    if (!CatsPreviewView || !_allMirelsPreview) return;
    if (auto* cats = CatsPreviewView->m_Cats) {
        loom::ui::UIComboBox* combo = cats->m_ComboBox;
        // Captures by value, because the copies stored in the button handlers outlive this
        // function.
        auto step = [this, combo](int32_t delta) {
            if (!combo || combo->items.empty()) return;
            const int32_t n = static_cast<int32_t>(combo->items.size());
            // The remainder in C++ keeps the sign, so n is added before the second one: with 5
            // cats, -1 from index 0 gives -1, then 4, and +1 from index 4 gives 0.
            SelectCat(((combo->selectedIndex() + delta) % n + n) % n);
        };
        if (cats->m_PreviousButton) cats->m_PreviousButton->onClick.Set([step] { step(-1); });
        if (cats->m_NextButton) cats->m_NextButton->onClick.Set([step] { step(1); });
        if (combo) {
            for (size_t i = 0; i < _allMirelsPreview->Cat_Ids.size(); ++i) {
                // The box shows the position in the list, while the cat's id is kept as the value,
                // where EnterCatId searches for it.
                combo->items.push_back(std::to_string(i));
                combo->values.push_back(_allMirelsPreview->Cat_Ids[i]);
            }
            // Selected before the handler is attached, so that opening the screen does not apply
            // the cat a second time.
            combo->SetSelectedIndex(_allMirelsPreview->currentCatIndex);
            combo->onChanged.Set([this] { CatComboBoxOnChange(); });
        }
    }
    if (auto* parts = CatsPreviewView->m_CatParts) {
        for (int i = 0; i < parts->numChildren(); ++i) {
            loom::ui::UIObject* part = parts->GetChildAt(i);
            const std::string& name = part->name();
            for (size_t p = 0; p < std::size(kCatPartNames); ++p) {
                if (name != kCatPartNames[p]) continue;
                const auto which = static_cast<CatPart>(p);
                AssignCatPartList(ComboOf(part), _allMirelsPreview->PartIds(which),
                                  _allMirelsPreview->PartIndex(which));
            }
            // Wired after its list is filled, so the initial selection is not sent back to
            // SetPartData as a user's choice.
            WirePart(part);
        }
    }
    if (CatsPreviewView->m_CatIdEnterButton)
        CatsPreviewView->m_CatIdEnterButton->onClick.Set([this] { EnterCatId(); });
}

// Once the view reference is dropped, SelectCat, CatComboBoxOnChange, EnterCatId and
// ReassignCatPart return at their first check.
void CatsPreviewViewLogic::OnBeforeRemove() {
    ViewLogic::OnBeforeRemove();
    CatsPreviewView.reset();
}

// Moves the cat box, then applies the cat. The callback runs inside SetMirelData, so capturing
// this does not outlast the call, and it brings the part boxes in line with the new cat.
void CatsPreviewViewLogic::SelectCat(int32_t index) {
    if (!CatsPreviewView || !CatsPreviewView->m_Cats || !CatsPreviewView->m_Cats->m_ComboBox) return;
    CatsPreviewView->m_Cats->m_ComboBox->SetSelectedIndex(index);
    _allMirelsPreview->SetMirelData(index, [this] { ReassignCatPart(); });
}

// The box already holds the new index here, so only the preview and the part boxes have to follow.
void CatsPreviewViewLogic::CatComboBoxOnChange() {
    if (!CatsPreviewView || !CatsPreviewView->m_Cats || !CatsPreviewView->m_Cats->m_ComboBox) return;
    _allMirelsPreview->SetMirelData(CatsPreviewView->m_Cats->m_ComboBox->selectedIndex(),
                                    [this] { ReassignCatPart(); });
}

void CatsPreviewViewLogic::EnterCatId() {
    if (!CatsPreviewView || !CatsPreviewView->m_Cats || !CatsPreviewView->m_Cats->m_ComboBox) return;
    const std::string text =
        CatsPreviewView->m_CatIdInputText ? CatsPreviewView->m_CatIdInputText->text() : "";
    const auto& values = CatsPreviewView->m_Cats->m_ComboBox->values;
    // The text is compared exactly, so "012" does not find "12". An id that is not listed leaves
    // the current cat in place.
    auto it = std::find(values.begin(), values.end(), text);
    if (it == values.end()) {
        loom::Log::Warning("Cat id " + text + " does not exist");
        return;
    }
    SelectCat(static_cast<int32_t>(it - values.begin()));
}

// Moves only the selection of each part box. The lists themselves are the same for all cats and
// were filled once in CreateView.
void CatsPreviewViewLogic::ReassignCatPart() {
    if (!CatsPreviewView || !CatsPreviewView->m_CatParts) return;
    auto* parts = CatsPreviewView->m_CatParts;
    for (int i = 0; i < parts->numChildren(); ++i) {
        loom::ui::UIObject* part = parts->GetChildAt(i);
        for (size_t p = 0; p < std::size(kCatPartNames); ++p)
            if (part->name() == kCatPartNames[p])
                UpdateCatPartComboBoxIndex(ComboOf(part),
                                           _allMirelsPreview->PartIndex(static_cast<CatPart>(p)));
    }
}

void CatsPreviewViewLogic::UpdateCatPartComboBoxIndex(loom::ui::UIComboBox* comboBox, int32_t selectedIndex) {
    if (comboBox) comboBox->SetSelectedIndex(selectedIndex);
}

void CatsPreviewViewLogic::SetPartData(const std::string& partName, int32_t index) {
    if (_allMirelsPreview) _allMirelsPreview->SetPartData(partName, index);
}

SableBeanPreviewViewLogic::SableBeanPreviewViewLogic(std::shared_ptr<SystemLogic> systemLogic,
                                                     IMessageHub* hub, std::string packageName,
                                                     std::string viewName, AllSableBeansPreview* preview,
                                                     EViewLogicID id)
    : PartPreviewViewLogic(std::move(systemLogic), hub, std::move(packageName), std::move(viewName), id),
      _allSableBeansPreview(preview) {}

void SableBeanPreviewViewLogic::CreateView(const ViewInfo* viewInfo) {
    ViewLogic::CreateView(viewInfo);
    _view = RootAs<SableBeanPreview::UI_SableBeanPreviewView>();
    if (!_view || !_view->m_SableBeanTraits || !_allSableBeansPreview) return;
    auto* traits = _view->m_SableBeanTraits;
    for (int i = 0; i < traits->numChildren(); ++i) {
        loom::ui::UIObject* part = traits->GetChildAt(i);
        // The child's name selects both the list and the current index. A child that is not a slot
        // gets null for both and so no entries, yet it is still wired if it is a UI_CatPart.
        const std::vector<std::string>* ids = _allSableBeansPreview->IdsOf(part->name());
        const int32_t* index = _allSableBeansPreview->IndexOf(part->name());
        if (ids && index) AssignCatPartList(ComboOf(part), *ids, *index);
        WirePart(part);
    }
}

void SableBeanPreviewViewLogic::OnBeforeRemove() {
    ViewLogic::OnBeforeRemove();
    _view.reset();
}

void SableBeanPreviewViewLogic::SetPartData(const std::string& partName, int32_t index) {
    if (_allSableBeansPreview) _allSableBeansPreview->SetPartData(partName, index);
}

// ---------------------------------------------------------------------------
// Scenes

void BuildCatsPreviewScene(loom::Scene& scene) {
    auto* cat = loom::GameObject::Create("PreviewCat", &scene);
    IsoCatDisplay* display = BuildCatModel(*cat, true);
    auto* preview = loom::GameObject::Create("AllMirelsPreview", &scene)->AddComponent<AllMirelsPreview>();
    // Start reads these fields, so they have to be set before the component starts.
    preview->catDisplay = display;
    preview->playerMirelData = cat->GetComponent<PlayerMirelData>();
    const CatCatalogues catalogues = CatCatalogues::Fetch();
    // Uses the second catalogue, hence the test for more than one. Without it the part lists hold
    // no sprite codes, only their blank entries.
    if (catalogues.catalogues.size() > 1) preview->displayMirelSpriteData = catalogues.catalogues[1];
}

void BuildSableBeanPreviewScene(loom::Scene& scene) {
    auto* bean = loom::GameObject::Create("PreviewSableBean", &scene);
    SableBeanDisplay* display = BuildSableBeanModel(*bean);
    auto* preview =
        loom::GameObject::Create("AllSableBeansPreview", &scene)->AddComponent<AllSableBeansPreview>();
    preview->sableBeanDisplay = display;
    // The preview edits the same data object that the display holds, so SetPartData only has to
    // write the record and ask for a redraw.
    preview->playerSableBeanData = display->beanData.Get();
    // The asset is fetched only while a resolver exists. Without it the slot lists contain just
    // the blank entry.
    if (loom::AssetResolver::Current())
        preview->sableBeanSpriteData = loom::AssetRef<SableBeanSpriteData>(kSableBeanFrontSpriteData).Get();
}

}  // namespace Quillmoor::Home::Preview
