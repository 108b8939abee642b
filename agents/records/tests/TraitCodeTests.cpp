// Trait codes read as the part-code search does, and NFT attributes become
// appearance records through a trait table.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "agents/records/PlayerUtilities.h"
#include "agents/records/TraitCode.h"
#include "platform/engine/Application.h"

namespace Quillmoor::testing {
namespace {

// Runs each text through Find and Parse together, since Parse must accept exactly those texts that
// Find matches from end to end.
TEST(TraitCode, ReadsCategoryAndNumberAndWritesThemBack) {
    struct Case {
        const char* text;
        std::optional<std::string> category, number;  // of the search
        bool whole;                                   // the text is exactly one code
    };
    // "CLF-S4_L" holds a code but is not one as a whole, because "_L" is left over. In "_9B2" the
    // underscore and the 9 cannot start a category, so the match is "B2" at position 2. "B 1" has
    // none, as the space parts the letter from the digit.
    const Case cases[] = {
        {"B0", "B", "0", true},
        {"CLF-S4_L", "CLF-S", "4", false},
        {"B-E0_L", "B-E", "0", false},
        {"HA7_NoEar", "HA", "7", false},
        {"TA12", "TA", "12", true},
        {"E007", "E", "007", true},
        {"_L", std::nullopt, std::nullopt, false},
        {"", std::nullopt, std::nullopt, false},
        {"MELEE", std::nullopt, std::nullopt, false},
        {"1050", std::nullopt, std::nullopt, false},
        {"_9B2", "B", "2", false},
        {"B 1", std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases) {
        // The assertion comes first because the later checks dereference the result.
        auto found = TraitCode::Find(c.text);
        ASSERT_EQ(found.has_value(), c.category.has_value()) << c.text;
        auto parsed = TraitCode::Parse(c.text);
        EXPECT_EQ(parsed.has_value(), c.whole) << c.text;
        if (!found) continue;
        EXPECT_EQ(found->category, *c.category) << c.text;
        EXPECT_EQ(found->number, *c.number) << c.text;
        std::string text = c.text;
        // Position and length together must cut the code back out of the text, which also shows
        // that leading zeros as in "E007" are kept.
        EXPECT_EQ(text.substr(found->position, found->length()), found->ToString()) << c.text;
        if (parsed) {
            EXPECT_EQ(parsed->ToString(), text);
        }
    }
    EXPECT_EQ(TraitCode::Parse("W1050")->Value(), 1050);
    EXPECT_EQ(TraitCode::Parse("W99999999999")->Value(), 2147483647) << "a huge number saturates";
}

// Builds NFT details from type and value pairs. Both the metadata and its attribute list are
// optional, so each is created before anything is added; the order of the pairs is kept, which
// matters when a group appears twice.
APINFT::Details Attributes(std::initializer_list<std::pair<const char*, Json>> list) {
    APINFT::Details d;
    d.metadata.emplace();
    d.metadata->attributes.emplace();
    for (const auto& [type, value] : list) {
        APINFT::Metadata::Attribute a;
        a.trait_type = std::string(type);
        a.value = value;
        d.metadata->attributes->push_back(a);
    }
    return d;
}

// Converts attributes with a small table written in the test, so the result does not depend on
// shipped content.
TEST(PlayerUtilities, AttributesBecomeCodesOfTheirGroups) {
    // A row with a blank group continues the one above, so B5 belongs to Body. The last column is
    // blank throughout and the expected codes are the ids.
    auto table = TraitDictionary::FromText(
        "group,name,id,trait,code\n"
        "B,Body,B3,Ginger,\n"
        ",,B5,Grey,\n"
        "HA,Hat,HA7,Cap,\n"
        "XX,Odd,XX1,Thing,\n"
        "ST,Strength,ST1,10,\n"
        "E,Eyes,E12,7,\n"
        "F,Face,F2,Smile,\n");
    struct Case {
        APINFT::Details details;
        PlayerMirelDisplayData cat;
    };
    // Names only the three codes these cases can set; the other fields stay empty and are compared
    // as such.
    auto cat = [](std::string b, std::string ha, std::string e) {
        PlayerMirelDisplayData d;
        d.B = std::move(b);
        d.HA = std::move(ha);
        d.E = std::move(e);
        return d;
    };
    const Case cases[] = {
        {Attributes({{"Body", "Ginger"}, {"Hat", "Cap"}}), cat("B3", "HA7", "")},
        // A later attribute of a group wins.
        {Attributes({{"Body", "Ginger"}, {"Body", "Grey"}}), cat("B5", "", "")},
        // Stats, unknown traits, groups that name no field: skipped.
        {Attributes({{"Strength", "10"}, {"Body", "Tabby"}, {"Odd", "Thing"}, {"Face", "Smile"}}),
         cat("", "", "")},
        // A number is keyed by its decimal text.
        {Attributes({{"Eyes", 7}, {"Hat", nullptr}}), cat("", "", "E12")},
        {APINFT::Details{}, cat("", "", "")},
    };
    for (const Case& c : cases) {
        // Two values show the key rule: the number 7 is looked up as the text "7" and finds E12,
        // while the null value for Hat sets nothing.
        auto d = PlayerUtilities::AttributesToPlayerMirelDisplayData(c.details, table);
        EXPECT_TRUE(d.IsEqual(c.cat)) << d.B << "/" << d.HA << "/" << d.E;
    }
    // The companion reads its five fields by the same rule.
    auto bean = PlayerUtilities::AttributesToPlayerSableBeanDisplayData(
        Attributes({{"Body", "Grey"}, {"Face", "Smile"}, {"Hat", "Cap"}}), table);
    EXPECT_EQ(bean.B, "B5");
    EXPECT_EQ(bean.F, "F2");
    // Group ids must match a field name exactly; a match on the first letter would put HA7 into H.
    EXPECT_EQ(bean.H, "") << "HA names no companion field";
}

// Converts through the overloads that load the shipped tables.
TEST(PlayerUtilities, TheShippedTablesConvertCatsAndCompanions) {
    // The path must be set before the first conversion, because each table is loaded once per run
    // and one that was not found would stay empty for the rest of it.
    loom::Application::SetStreamingAssetsPath(std::string(QUILLMOOR_SOURCE_DIR) + "/content");
    auto cat = PlayerUtilities::AttributesToPlayerMirelDisplayData(Attributes(
        {{"Body", "Ginger"}, {"Hat", "Hood"}, {"Wings", "Feather"}, {"Body", "Tabby"}, {"Tech", "3"}}));
    // Body is given twice and the later Tabby decides, giving B1.
    EXPECT_EQ(cat.B, "B1");
    EXPECT_EQ(cat.HA, "HA7");
    EXPECT_EQ(cat.W, "W1050");
    auto bean = PlayerUtilities::AttributesToPlayerSableBeanDisplayData(
        Attributes({{"Body", "Tall"}, {"Head", "Sprout"}, {"Face", "Grin"}, {"Tail", "Fork"}}));
    EXPECT_EQ(bean.B, "B2");
    EXPECT_EQ(bean.H, "H9");
    EXPECT_EQ(bean.F, "F3");
    // An attribute that yields no code leaves its field empty and does not stop the others.
    EXPECT_EQ(bean.T, "");
    loom::Application::SetStreamingAssetsPath("");
}

}  // namespace
}  // namespace Quillmoor::testing
