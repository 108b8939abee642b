// What the shipped game reaches of its content. A document counts as reached
// when a key or path that non-test code names leads to it, directly or
// through the keys, template names and tree names of the documents it
// reaches; labels and the catalog's own lists do not count. Every other
// document is listed in docs/unused-content.json with the reason it ships
// unused. The same file lists, with a reason, every registered kind (build
// step, map algorithm, quest objective, quest step, quest-complete script,
// player spawn algorithm, wave event, ordinary enemy kind, boss) that no
// shipped mission uses.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "agents/CharacterAgent.h"
#include "agents/Factions.h"
#include "app/Boot.h"
#include "enemies/bosses/BossBehavior.h"
#include "maps/definitions/MapDataLinks.h"
#include "maps/definitions/WaveSO.h"
#include "maps/steps/BuildStep.h"
#include "maps/steps/MapAlgorithm.h"
#include "missions/QuestObjective.h"
#include "missions/RoundSteps.h"
#include "missions/SpawnPlayerAlgorithm.h"
#include "platform/content/AssetTypes.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/engine/Templates.h"
#include "platform/ui/TextLayout.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using namespace Quillmoor;

const fs::path kSource = QUILLMOOR_SOURCE_DIR;
const fs::path kContent = kSource / "content";

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

Json ReadJson(const fs::path& path) {
    Json doc = Json::parse(ReadFile(path), nullptr, false);
    return doc.is_discarded() ? Json() : doc;
}

void Strings(const Json& value, const std::function<void(const std::string&)>& out) {
    if (value.is_string())
        out(value.get<std::string>());
    else if (value.is_array() || value.is_object())
        for (const auto& item : value) Strings(item, out);
}

// The content as files, catalog entries and the names documents go by.
struct Content {
    std::set<std::string> files;                            // paths relative to content/
    std::map<std::string, std::string> keys;                // catalog key -> file
    std::map<std::string, std::string> types;               // catalog key -> type
    std::map<std::string, std::string> trees;               // tree name -> file
    std::map<std::string, std::set<std::string>> packages;  // UI package -> files
    std::map<std::string, std::string> tables;              // localization table -> file
    std::multimap<std::string, std::string> named;          // template or scene name -> file

    Content() {
        // The art set's drawings and the sound set (its text sources and the
        // window's event table) are what the build draws and synthesizes the
        // pictures and clips from, and the folder's page is for developers:
        // neither is a document of the game's content, and neither ships.
        for (const auto& entry : fs::recursive_directory_iterator(kContent)) {
            const std::string file = fs::relative(entry.path(), kContent).generic_string();
            const bool source =
                file.rfind("art/", 0) == 0 || file.rfind("sound/", 0) == 0 || file == "README.md";
            if (entry.is_regular_file() && !source) files.insert(file);
        }
        const Json catalog = ReadJson(kContent / "catalog.json");
        for (const auto& a : catalog["assets"]) {
            keys[a["key"]] = a["file"];
            types[a["key"]] = a["type"];
        }
        for (const std::string& file : files) {
            if (file.rfind("Data/Behaviors/", 0) == 0)
                trees[ReadJson(kContent / file).value("name", "")] = file;
            if (file.rfind("ui/", 0) == 0) packages[file.substr(3, file.find('/', 3) - 3)].insert(file);
            if (file.rfind("Localization/Tables/", 0) == 0) tables[fs::path(file).stem().string()] = file;
            // Templates and scenes are asked for by the name they give themselves.
            if ((file.rfind("Templates/", 0) == 0 || file.rfind("Data/Scenes/", 0) == 0) &&
                fs::path(file).extension() == ".json") {
                const Json doc = ReadJson(kContent / file);
                if (doc.is_object() && doc.contains("name") && doc["name"].is_string())
                    named.emplace(doc["name"].get<std::string>(), file);
            }
        }
    }

    // The files a name leads to: a key, a path, a tree, a package, a table,
    // a template or scene name, or a resource path without its extension.
    std::vector<std::string> Resolve(std::string name) const {
        std::vector<std::string> out;
        while (!name.empty() && name.front() == '/') name.erase(name.begin());
        if (auto it = keys.find(name); it != keys.end()) out.push_back(it->second);
        if (files.count(name)) out.push_back(name);
        if (auto it = trees.find(name); it != trees.end()) out.push_back(it->second);
        if (auto it = packages.find(name); it != packages.end())
            out.insert(out.end(), it->second.begin(), it->second.end());
        if (auto it = tables.find(name); it != tables.end()) out.push_back(it->second);
        // A layout's title names its text as "<table>/<key>".
        if (const size_t slash = name.find('/'); slash != std::string::npos)
            if (auto it = tables.find(name.substr(0, slash)); it != tables.end()) out.push_back(it->second);
        for (auto [it, end] = named.equal_range(name); it != end; ++it) out.push_back(it->second);
        // Built-in resources go by their path without extension under
        // Resources/; tables read as files by their path plus ".csv".
        for (const char* ext : {".json", ".txt", ".csv", ".xml", ".bytes"})
            if (files.count("Resources/" + name + ext)) {
                out.push_back("Resources/" + name + ext);
                break;
            }
        for (const char* ext : {".json", ".csv"})
            if (files.count(name + ext)) out.push_back(name + ext);
        return out;
    }

    // Every file reached from `roots`, following the names of JSON documents.
    std::set<std::string> Reach(const std::vector<std::string>& roots) const {
        std::set<std::string> reached;
        std::vector<std::string> pending;
        auto visit = [&](const std::string& name) {
            for (const std::string& file : Resolve(name))
                if (reached.insert(file).second) pending.push_back(file);
        };
        for (const std::string& root : roots) visit(root);
        while (!pending.empty()) {
            const std::string file = pending.back();
            pending.pop_back();
            // The catalog names every document; it is the index, not a use.
            if (fs::path(file).extension() != ".json" || file == "catalog.json") continue;
            Strings(ReadJson(kContent / file), visit);
        }
        return reached;
    }
};

// The string literals of one source text: what stands between double quotes
// on one line, escapes kept as written. Character literals are stepped over
// so that '"' opens nothing.
void Literals(const std::string& text, std::vector<std::string>& out) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\'') {
            const size_t close = text.find('\'', i + (i + 1 < text.size() && text[i + 1] == '\\' ? 3 : 2));
            if (close != std::string::npos && close - i <= 4) i = close;
            continue;
        }
        if (text[i] != '"') continue;
        std::string literal;
        size_t j = i + 1;
        for (; j < text.size() && text[j] != '"' && text[j] != '\n'; ++j) {
            if (text[j] == '\\' && j + 1 < text.size()) literal += text[j++];
            literal += text[j];
        }
        if (j < text.size() && text[j] == '"') out.push_back(std::move(literal));
        i = j;
    }
}

// The string literals of the code that ships: every source outside tests,
// benchmarks and the build folder.
std::vector<std::string> ShippedCodeLiterals() {
    std::vector<std::string> out;
    for (auto it = fs::recursive_directory_iterator(kSource); it != fs::recursive_directory_iterator();
         ++it) {
        const fs::path& path = it->path();
        const std::string name = path.filename().string();
        if (it->is_directory()) {
            // The content folder itself is what is reached, not a root;
            // code folders named "content" are code.
            if (name == "build" || name == "tests" || name == "bench" || path == kContent || name == ".git" ||
                name == "testing")
                it.disable_recursion_pending();
            continue;
        }
        if (path.extension() != ".cpp" && path.extension() != ".h") continue;
        Literals(ReadFile(path), out);
    }
    return out;
}

Json Unused() {
    return ReadJson(kSource / "docs" / "unused-content.json");
}

TEST(ShippedContentReach, EveryDocumentIsReachedFromTheShippedCodeOrListedUnusedWithItsReason) {
    const Content content;
    const std::set<std::string> reached = content.Reach(ShippedCodeLiterals());
    const Json unused = Unused();
    ASSERT_TRUE(unused.is_object() && unused.contains("documents")) << "docs/unused-content.json";
    std::set<std::string> listed;
    for (const auto& [file, reason] : unused["documents"].items()) {
        listed.insert(file);
        EXPECT_TRUE(reason.is_string() && !reason.get<std::string>().empty()) << file << " has no reason";
        EXPECT_TRUE(content.files.count(file)) << file << " is listed unused but does not exist";
        EXPECT_FALSE(reached.count(file)) << file << " is listed unused but the game reaches it";
    }
    std::vector<std::string> silent;
    for (const std::string& file : content.files)
        if (!reached.count(file) && !listed.count(file) && file != "catalog.json") silent.push_back(file);
    std::string text;
    for (const std::string& file : silent) text += "  " + file + "\n";
    EXPECT_TRUE(silent.empty()) << silent.size() << " documents are neither reached nor listed unused:\n"
                                << text;
}

// The shipped maps: those of the map list (its planets' biomes and its
// missions) and every other map definition the shipped code reaches (the
// tutorial's), each with what it reaches.
std::map<std::string, std::set<std::string>> ShippedMaps(const Content& content) {
    std::map<std::string, std::set<std::string>> maps;
    const Json list = ReadJson(kContent / "Data/Maps/MapList.json");
    std::vector<std::string> roots;
    for (const auto& planet : list["PlanetList"])
        for (const auto& biome : planet["BiomeList"]) roots.push_back(biome["MapData"]);
    for (const auto& mission : list["MissionMapDataList"]) roots.push_back(mission);
    const std::set<std::string> reached = content.Reach(ShippedCodeLiterals());
    for (const auto& [key, type] : content.types)
        if (type == "MapDataSO" && reached.count(content.keys.at(key))) roots.push_back(key);
    for (const std::string& root : roots) maps[root] = content.Reach({root});
    return maps;
}

TEST(ShippedContentCoverage, EveryRegisteredKindIsUsedByAShippedMapOrListedUnusedWithItsReason) {
    loom::Log::SetStderrEnabled(false);
    loom::Engine engine(loom::ManualClockOptions());
    engine.scenes().CreateScene("Kinds");
    App::RegisterEngineComponents();
    Maps::RegisterMapTypes();
    Missions::RegisterMissionTypes();
    App::RegisterScenes();
    const Content content;

    // The kinds by what they are.
    std::map<std::string, std::set<std::string>> kinds;
    auto& types = loom::content::AssetTypes::Instance();
    for (const std::string& name : types.Names()) {
        std::unique_ptr<loom::content::Asset> blank = types.CreateBlank(name);
        if (!blank) continue;
        if (dynamic_cast<Maps::BuildStep*>(blank.get())) kinds["build step"].insert(name);
        if (dynamic_cast<Maps::MapAlgorithm*>(blank.get())) kinds["map algorithm"].insert(name);
        if (dynamic_cast<Missions::QuestObjective*>(blank.get())) kinds["quest objective"].insert(name);
        if (dynamic_cast<Missions::QuestAlgorithm*>(blank.get())) kinds["quest step"].insert(name);
        if (dynamic_cast<Missions::QuestComplete*>(blank.get())) kinds["quest-complete script"].insert(name);
        if (dynamic_cast<Missions::SpawnPlayerAlgorithm*>(blank.get())) kinds["spawn algorithm"].insert(name);
    }
    for (const std::string& tag : Maps::WaveEventKinds::Tags()) kinds["wave event"].insert(tag);
    // Ordinary enemies: registered characters of the enemies' faction that
    // are no boss, built under an inactive holder so nothing of them wakes.
    auto* holder = loom::GameObject::Create("Holder");
    holder->SetActive(false);
    const auto* enemyFaction = Agents::ShippedFaction(Agents::EDesignTimeFaction::Enemy);
    for (const std::string& name : loom::TemplateRegistry::Instance().Names()) {
        // Every boss goes by a "Boss." name.
        if (name.rfind("Boss.", 0) == 0) {
            kinds["boss"].insert(name);
            continue;
        }
        if (name.find('/') != std::string::npos || name.find('.') != std::string::npos) continue;
        loom::GameObject* object =
            loom::TemplateRegistry::Instance().Instantiate(name, holder, {}, loom::Quaternion::identity());
        if (!object) continue;
        auto* member = object->GetComponent<Agents::FactionMember>();
        if (object->GetComponent<Agents::CharacterAgent>() && member &&
            member->DesignTimeFaction() == enemyFaction && !object->GetComponent<Enemies::BossBehavior>())
            kinds["enemy kind"].insert(name);
    }

    // What the shipped maps use: the types of the documents they reach, the
    // tags of their wave events and the templates their documents name.
    std::map<std::string, std::set<std::string>> usedBy;
    for (const auto& [map, files] : ShippedMaps(content)) {
        for (const std::string& file : files) {
            for (const auto& [key, type] : content.types)
                if (content.keys.at(key) == file) usedBy[type].insert(map);
            if (fs::path(file).extension() != ".json") continue;
            // Names a document gives itself ("name") are no use of a kind.
            const Json doc = ReadJson(kContent / file);
            std::function<void(const Json&)> walk = [&](const Json& v) {
                if (v.is_object()) {
                    for (const auto& [key, item] : v.items())
                        if (key != "name") walk(item);
                } else if (v.is_array()) {
                    for (const auto& item : v) walk(item);
                } else if (v.is_string()) {
                    usedBy[v.get<std::string>()].insert(map);
                }
            };
            walk(doc);
        }
    }

    const Json unused = Unused();
    ASSERT_TRUE(unused.is_object() && unused.contains("kinds")) << "docs/unused-content.json";
    std::ostringstream table;
    std::vector<std::string> silent;
    table << "kind | what | used by\n";
    for (const auto& [what, names] : kinds) {
        for (const std::string& name : names) {
            std::string by;
            if (auto it = usedBy.find(name); it != usedBy.end())
                for (const std::string& map : it->second)
                    by += (by.empty() ? "" : ", ") + fs::path(map).stem().string();
            const bool listed = unused["kinds"].contains(name);
            if (by.empty() && listed) by = "unused: " + unused["kinds"][name].get<std::string>();
            if (by.empty()) silent.push_back(what + " " + name);
            EXPECT_FALSE(listed && usedBy.count(name))
                << name << " is listed unused but a shipped map uses it";
            table << name << " | " << what << " | " << by << "\n";
        }
    }
    std::cout << table.str();
    std::string text;
    for (const std::string& s : silent) text += "  " + s + "\n";
    EXPECT_TRUE(silent.empty()) << "used by no shipped map and not listed unused:\n" << text;
    loom::Object::Destroy(holder);
    engine.RunFrame();
}

}  // namespace

namespace {

// Every character of the shipped localization tables, by locale.
std::map<std::string, std::set<char32_t>> TableCharacters() {
    std::map<std::string, std::set<char32_t>> out;
    for (const auto& file : fs::directory_iterator(kContent / "Localization" / "Tables")) {
        const Json entries = ReadJson(file.path()).value("entries", Json::object());
        for (const auto& [key, entry] : entries.items())
            for (const auto& [locale, text] : entry.items())
                if (text.is_string())
                    for (char32_t c : loom::ui::DecodeUtf8(text.get<std::string>())) out[locale].insert(c);
    }
    return out;
}

}  // namespace

TEST(ShippedContentCoverage, EveryCharacterOfTheShippedTablesHasARealGlyphInEveryLocale) {
    const auto characters = TableCharacters();
    for (const char* locale : {"en", "zh-TW", "ja", "ko", "zh-CN", "ru", "pl"})
        EXPECT_TRUE(characters.count(locale)) << locale << " ships texts";
    // The face the screens' texts are laid out with.
    loom::ui::Font& font = loom::ui::FontManager::Get("DejaVuSans");
    ASSERT_TRUE(font.loaded());
    for (const auto& [locale, chars] : characters) {
        std::string missing;
        for (char32_t c : chars)
            if (c >= 0x20 && c != 0x7F && !font.FaceFor(c).HasGlyph(c))
                missing += " U+" + std::to_string(static_cast<uint32_t>(c)) + "(" +
                           loom::ui::EncodeUtf8(std::u32string(1, c)) + ")";
        EXPECT_TRUE(missing.empty()) << locale << " has characters drawn as missing-glyph boxes:" << missing;
    }
}
