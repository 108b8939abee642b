// The two appearance previews over their shipped packages: the cat preview
// on a small metadata fixture, the companion preview from its default
// record, and what a broken or oversized file gives.

#include <filesystem>
#include <fstream>

#include "backend/tests/FacadeTestSupport.h"
#include "core/data/CharacterDefinitions.h"
#include "core/data/DisplayMirelSpriteData.h"
#include "home/appearance/CatModels.h"
#include "home/appearance/IsoCatDisplay.h"
#include "home/appearance/PlayerMirelData.h"
#include "home/companion/SableBeanDisplay.h"
#include "home/companion/SableBeanSpriteData.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/testing/TempFolder.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIWidgets.h"
#include "ui/home/preview/AppearancePreviews.h"

using namespace Quillmoor;
using namespace Quillmoor::Home::Preview;

namespace {

namespace fs = std::filesystem;

struct Previews : Quillmoor::testing::FacadeTest {
    void SetUp() override {
        FacadeTest::SetUp();
        fs::create_directories(assets / "Data");
        fs::copy_file(fs::path(QUILLMOOR_SOURCE_DIR) / "content/Data/TraitConfig.csv",
                      assets / "Data/TraitConfig.csv", fs::copy_options::overwrite_existing);
        fs::copy_file(fs::path(QUILLMOOR_SOURCE_DIR) / "ui/home/tests/fixtures/Data/mirels.json",
                      assets / "Data/mirels.json", fs::copy_options::overwrite_existing);
        loom::Application::SetStreamingAssetsPath(assets.string());
        for (const char* code : {"B2", "B10", "B0"}) cats.AddToCatergory("B", code, {}, 0);
        cats.AddToCatergory("B-HEAD", "B-HEAD0", {}, 0);
        cats.AddToCatergory("HA", "HA7_NoEar", {}, 0);
        cats.AddToCatergory("HA-FA", "HA-FA12_x", {}, 0);
        cats.AddToCatergory("E", "E3", {}, 0);
        cats.AddToCatergory("IB-BACK", "IB1", {}, 0);
        character.id = 51;
        PlayerMirelDisplayData look;
        look.B = "B2";
        look.HA = "HA12";
        character.SetPlayerMirelDisplayData(look);
    }
    void TearDown() override {
        loom::Application::SetStreamingAssetsPath("");
        FacadeTest::TearDown();
    }
    AllMirelsPreview* StartCatPreview() {
        auto* root = loom::GameObject::Create("PreviewCat");
        Home::IsoCatDisplay* display = Home::BuildCatModel(*root, true);
        auto* preview = loom::GameObject::Create("AllMirelsPreview")->AddComponent<AllMirelsPreview>();
        preview->catDisplay = display;
        preview->playerMirelData = root->GetComponent<Home::PlayerMirelData>();
        preview->displayMirelSpriteData = &cats;
        preview->CatCharacterSOList = {&character};
        engine.RunFrame();
        return preview;
    }
    const PlayerMirelDisplayData& Shown(AllMirelsPreview& p) { return *p.playerMirelData->DisplayData(); }

    loom::TempFolder scratch;
    fs::path assets = scratch.path();
    DisplayMirelSpriteData cats;
    CatCharacterSO character;
};

constexpr const char* kCats = "CatsPreviewView/Cats/";
constexpr const char* kParts = "CatsPreviewView/CatParts/";

}  // namespace

TEST_F(Previews, TheCatPreviewListsTheFixtureCatsThenTheCharactersAndItsButtonsWrap) {
    AllMirelsPreview* preview = StartCatPreview();
    ASSERT_NE(preview->screen(), nullptr);
    ASSERT_TRUE(driver.Exists("CatsPreviewView")) << driver.Dump();
    EXPECT_EQ(preview->Cat_Ids, (std::vector<std::string>{"7", "12", "1051"}));
    struct Case {
        CatPart part;
        std::vector<std::string> ids;
    };
    for (const Case& c :
         {Case{CatPart::B, {"B0", "B10", "B2"}}, Case{CatPart::HA, {"", "HA12", "HA7"}},
          Case{CatPart::E, {"", "E3"}}, Case{CatPart::IB, {"", "IB1"}}, Case{CatPart::NE, {""}}})
        EXPECT_EQ(preview->PartIds(c.part), c.ids) << kCatPartNames[static_cast<int>(c.part)];

    // The first cat: B1 is no body code of the sprite data, so the body shows index 0.
    EXPECT_EQ(Shown(*preview).B, "B1");
    EXPECT_EQ(preview->PartIndex(CatPart::B), 0);
    EXPECT_EQ(preview->PartIndex(CatPart::HA), 2);
    auto* hat = driver.Get<loom::ui::UIComboBox>(std::string(kParts) + "HA/ComboBox");
    ASSERT_NE(hat, nullptr);
    EXPECT_EQ(hat->items, (std::vector<std::string>{"NULL", "HA12", "HA7"}));
    EXPECT_EQ(hat->selectedIndex(), 2);

    // Next past the last part code wraps to "NULL", which removes the hat.
    ASSERT_TRUE(driver.Click(std::string(kParts) + "HA/NextButton"));
    EXPECT_EQ(hat->selectedIndex(), 0);
    EXPECT_EQ(Shown(*preview).HA, "");
    ASSERT_TRUE(driver.Click(std::string(kParts) + "HA/PreviousButton"));
    EXPECT_EQ(Shown(*preview).HA, "HA7") << "previous on the first wraps to the last";

    // The cat choice wraps both ways and sets every part's index.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(driver.Click(std::string(kCats) + "NextButton"));
    EXPECT_EQ(preview->currentCatIndex, 0);
    ASSERT_TRUE(driver.Click(std::string(kCats) + "PreviousButton"));
    EXPECT_EQ(preview->currentCatIndex, 2);
    EXPECT_EQ(Shown(*preview).HA, "HA12");
    EXPECT_EQ(hat->selectedIndex(), 1) << "the part lists follow the cat";

    // An id is looked up among the cats; an unknown one changes nothing.
    auto* input = driver.Get<loom::ui::UIInput>("CatsPreviewView/CatIdInputText");
    ASSERT_NE(input, nullptr);
    input->SetText("12");
    ASSERT_TRUE(driver.Click("CatsPreviewView/CatIdEnterButton"));
    EXPECT_EQ(preview->currentCatIndex, 1);
    EXPECT_EQ(Shown(*preview).E, "E3");
    input->SetText("99");
    loom::ScopedLogCapture log;
    ASSERT_TRUE(driver.Click("CatsPreviewView/CatIdEnterButton"));
    EXPECT_TRUE(log->Contains("Cat id 99 does not exist"));
    EXPECT_EQ(preview->currentCatIndex, 1);

    // A name that is no part acts on the body.
    preview->SetPartData("Wings?", 1);
    EXPECT_EQ(Shown(*preview).B, "B10");
}

TEST_F(Previews, AMalformedOrOversizedMetadataFileOffersNoCatOfItsOwn) {
    { std::ofstream(assets / "Data/mirels.json") << R"({"metadatas": [{"metadata": )"; }
    loom::ScopedLogCapture log;
    AllMirelsPreview* preview = StartCatPreview();
    EXPECT_TRUE(log->Contains("is malformed"));
    EXPECT_EQ(preview->Cat_Ids, (std::vector<std::string>{"1051"})) << "the characters are still offered";

    {
        std::ofstream out(assets / "Data/mirels.json", std::ios::binary);
        out << std::string(kMaxPreviewFileBytes + 1, ' ');
    }
    EXPECT_EQ(ReadLocalText((assets / "Data/mirels.json").string()), std::nullopt);
    EXPECT_EQ(ReadLocalText((assets / "Data/none.json").string()), std::nullopt);
}

TEST_F(Previews, TheCompanionPreviewStartsFromTheDefaultRecordAndItsFaceListHoldsTheEyeCodes) {
    Home::SableBeanSpriteData beans;
    for (auto [category, id] : std::initializer_list<std::pair<const char*, const char*>>{{"B", "B2"},
                                                                                          {"B", "B1"},
                                                                                          {"E", "E3"},
                                                                                          {"E", "E1_blink"},
                                                                                          {"M", "M1"},
                                                                                          {"H", "H9"},
                                                                                          {"T", "T1-B1"}})
        beans.AddToCatergory(category, id, {}, Home::ETraitAnimationType::Default, 0);
    auto start = [&](const char* body) {
        auto* root = loom::GameObject::Create("PreviewBean");
        Home::SableBeanDisplay* display = Home::BuildSableBeanModel(*root);
        display->beanData->displayData.B = body;
        auto* preview =
            loom::GameObject::Create("AllSableBeansPreview")->AddComponent<AllSableBeansPreview>();
        preview->playerSableBeanData = display->beanData.Get();
        preview->sableBeanDisplay = display;
        preview->sableBeanSpriteData = &beans;
        engine.RunFrame();
        return preview;
    };
    AllSableBeansPreview* preview = start("");
    const auto& record = preview->playerSableBeanData->displayData;
    EXPECT_EQ(record.B, "B1");
    EXPECT_EQ(record.H, "H9");
    EXPECT_EQ(record.IB, "IB1");
    EXPECT_EQ(record.T, "T1-B1");
    EXPECT_EQ(record.F, "F1");
    EXPECT_EQ(preview->B_Ids, (std::vector<std::string>{"", "B1", "B2"}));
    EXPECT_EQ(preview->F_Ids, (std::vector<std::string>{"", "E1", "E3"}));
    EXPECT_EQ(preview->IB_Ids, (std::vector<std::string>{""}));
    auto* face = driver.Get<loom::ui::UIComboBox>("SableBeanPreviewView/SableBeanTraits/F/ComboBox");
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->items, (std::vector<std::string>{"NULL", "E1", "E3"}));
    ASSERT_TRUE(driver.Click("SableBeanPreviewView/SableBeanTraits/F/PreviousButton"));
    EXPECT_EQ(record.F, "E3");
    ASSERT_TRUE(driver.Click("SableBeanPreviewView/SableBeanTraits/B/NextButton"));
    EXPECT_EQ(record.B, "B1");
    ASSERT_TRUE(driver.Click("SableBeanPreviewView/SableBeanTraits/B/PreviousButton"));
    EXPECT_EQ(record.B, "") << "NULL removes the body";
    preview->SetPartData("Q", 1);
    EXPECT_EQ(record.B, "") << "an unknown slot changes nothing";

    loom::Object::Destroy(preview->gameObject());
    engine.RunFrame();
    EXPECT_EQ(start("B2")->playerSableBeanData->displayData.H, "") << "a record with a body is kept";
}
