/*
 * Turns the JSON text of a room into a filled RoomDataSO and looks up its named positions.
 * ReadDocument parses the text once, then walks it section by section through small typed readers,
 * which give a default for an absent field and throw through Refuse for one of the wrong type.
 * Values go straight into the object as they are read, so it expects a freshly made room: lists
 * are appended to, and a throw leaves the earlier sections in place.
 */
#include "maps/definitions/RoomDataSO.h"

#include <nlohmann/json.hpp>

#include "platform/content/ContentError.h"

namespace Quillmoor::Maps {

using nlohmann::json;

namespace {

[[noreturn]] void Refuse(std::string_view room, const std::string& what) {
    throw loom::content::ContentException(loom::content::ContentErrorKind::InvalidBundle,
                                          "Room '" + std::string(room) + "': " + what);
}

// Null means the field is absent, which the readers turn into a default. A field holding JSON null
// still gives a pointer, so Number, Flag and Text refuse it.
const json* Member(const json& j, const char* name) {
    auto it = j.find(name);
    return it == j.end() ? nullptr : &*it;
}

// An absent field gives the fallback, which is zero unless the caller passes another. A number
// written as text, such as "5" in quotes, is refused.
template <class T>
T Number(const json& j, const char* name, std::string_view room, T fallback = T{}) {
    const json* m = Member(j, name);
    if (!m) return fallback;
    if (!m->is_number()) Refuse(room, std::string(name) + " is not a number");
    return m->get<T>();
}

bool Flag(const json& j, const char* name, std::string_view room) {
    const json* m = Member(j, name);
    if (!m) return false;
    if (!m->is_boolean()) Refuse(room, std::string(name) + " is not true or false");
    return m->get<bool>();
}

std::string Text(const json& j, const char* name, std::string_view room) {
    const json* m = Member(j, name);
    if (!m) return {};
    if (!m->is_string()) Refuse(room, std::string(name) + " is not a text");
    return m->get<std::string>();
}

// A coordinate may be left out and is then 0, so an object with just x = 3 reads as (3, 0, 0).
loom::Vector3 Vec3(const json& j, std::string_view room, const char* what) {
    if (!j.is_object()) Refuse(room, std::string(what) + " is not a vector");
    return {Number<float>(j, "x", room), Number<float>(j, "y", room), Number<float>(j, "z", room)};
}

loom::Vector2 Vec2(const json& j, std::string_view room, const char* what) {
    if (!j.is_object()) Refuse(room, std::string(what) + " is not a vector");
    return {Number<float>(j, "x", room), Number<float>(j, "y", room)};
}

loom::Vector3Int Cell(const json& j, std::string_view room) {
    if (!j.is_object()) Refuse(room, "a cell is not an object");
    return {Number<int32_t>(j, "x", room), Number<int32_t>(j, "y", room), Number<int32_t>(j, "z", room)};
}

const json& List(const json& j, const char* name, std::string_view room) {
    // The result is a reference, so an absent list needs an object that outlives the call.
    // Otherwise the reference points into j, which the caller has to keep alive while looping.
    static const json empty = json::array();
    const json* m = Member(j, name);
    if (!m) return empty;
    if (!m->is_array()) Refuse(room, std::string(name) + " is not a list");
    if (m->size() > MaxRoomCells) Refuse(room, std::string(name) + " has too many entries");
    return *m;
}

RoomTileData Tile(const json& j, std::string_view room, int depth) {
    if (!j.is_object()) Refuse(room, "a tile is not an object");
    RoomTileData t;
    if (const json* p = Member(j, "Position")) t.Position = Cell(*p, room);
    if (const json* m = Member(j, "MapId"))
        t.MapId = MapId(Number<int32_t>(*m, "PlanetID", room), Number<int32_t>(*m, "BiomeID", room));
    t.TileType = static_cast<TileType>(Number<int32_t>(j, "TileType", room));
    t.TileId = Number<int32_t>(j, "TileId", room);
    // This field and the next read as 1 when absent, where TileType and TileId read as 0.
    t.AreaType = static_cast<AreaType>(Number<int32_t>(j, "AreaType", room, 1));
    t.TileAreaType = static_cast<TileAreaType>(Number<int32_t>(j, "TileAreaType", room, 1));
    t.HasTrigger = Flag(j, "HasTrigger", room);
    t.IsOccupied = Flag(j, "IsOccupied", room);
    // Carpet tiles are read with depth 1 and skip this step, so nesting ends after one level
    // however deep the document goes.
    if (depth == 0)
        for (const json& c : List(j, "CarpetTilesData", room)) t.CarpetTilesData.push_back(Tile(c, room, 1));
    return t;
}

RoomPropData Prop(const json& j, std::string_view room) {
    if (!j.is_object()) Refuse(room, "a prop is not an object");
    // Flag alone would turn a missing IsActive into false, so absence is tested first and gives an
    // active prop.
    RoomPropData p(Text(j, "Prop", room), {}, Member(j, "IsActive") ? Flag(j, "IsActive", room) : true);
    if (const json* at = Member(j, "PropPosition")) p.PropPosition = Vec3(*at, room, "PropPosition");
    return p;
}

}  // namespace

bool RoomDataSO::TryGetPositionInfo(const std::string& key,
                                    std::shared_ptr<PositionInfo>& positionInfo) const {
    // A key stored with a null record counts as not found, and a miss overwrites the caller's
    // pointer with null.
    auto it = PositionsInfo.find(key);
    positionInfo = it == PositionsInfo.end() ? nullptr : it->second;
    return positionInfo != nullptr;
}

bool RoomDataSO::TryGetPositionListInfo(const std::string& key,
                                        std::shared_ptr<PositionListInfo>& positionListInfo) const {
    auto it = PositionListsInfo.find(key);
    positionListInfo = it == PositionListsInfo.end() ? nullptr : it->second;
    return positionListInfo != nullptr;
}

void RoomDataSO::ReadDocument(std::string_view key, std::string_view text) {
    // With exceptions switched off, a syntax error yields a discarded value, which the next check
    // turns into the same ContentException as other refusals.
    const json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) Refuse(key, "the document is not a JSON object");
    // A missing or non-text name falls back to the key, so later errors have something to call the
    // room.
    const std::string room =
        doc.contains("name") && doc["name"].is_string() ? doc["name"].get<std::string>() : std::string(key);
    assetName = room;
    Width = Number<int32_t>(doc, "Width", room);
    Depth = Number<int32_t>(doc, "Depth", room);
    Height = Number<int32_t>(doc, "Height", room);
    // Signs and sides are tested before the product, so the casts see no negative and the product
    // cannot overflow. 1024 × 1024 × 1 gives 1048576 cells and just passes; a third side of 2 is
    // refused.
    if (Width < 0 || Depth < 0 || Height < 0 || Width > MaxRoomSide || Depth > MaxRoomSide ||
        Height > MaxRoomSide ||
        static_cast<size_t>(Width) * static_cast<size_t>(Depth) * static_cast<size_t>(Height) > MaxRoomCells)
        Refuse(room, "the size is out of bounds");
    for (const json& t : List(doc, "RoomTilesData", room)) RoomTilesData.push_back(Tile(t, room, 0));
    for (const json& n : List(doc, "NPCPositions", room)) {
        NPCPosition npc(Text(n, "NPC", room), {}, {});
        if (const json* c = Member(n, "WorldCoord")) npc.WorldCoord = Cell(*c, room);
        if (const json* p = Member(n, "WorldPosition")) npc.WorldPosition = Vec3(*p, room, "WorldPosition");
        NPCPositions.push_back(std::move(npc));
    }
    for (const json& p : List(doc, "MapPropsData", room)) MapPropsData.push_back(Prop(p, room));
    for (const json& p : List(doc, "NetworkMapPropsData", room)) NetworkMapPropsData.push_back(Prop(p, room));
    for (const json& p : List(doc, "SharedPositionsData", room))
        SharedPositionsData.push_back(Vec2(p, room, "SharedPositionsData"));
    if (const json* z = Member(doc, "ZoneTriggerInfo")) {
        if (!z->is_object()) Refuse(room, "ZoneTriggerInfo is not an object");
        if (const json* p = Member(*z, "Position")) ZoneTriggerInfo.Position = Vec3(*p, room, "Position");
        for (const json& p : List(*z, "Points", room))
            ZoneTriggerInfo.Points.push_back(Vec2(p, room, "Points"));
        ZoneTriggerInfo.ZoneName = Text(*z, "ZoneName", room);
    }
    if (const json* d = Member(doc, "PositionsInfo")) {
        if (!d->is_object()) Refuse(room, "PositionsInfo is not an object");
        for (const auto& [name, value] : d->items())
            PositionsInfo[name] = std::make_shared<PositionInfo>(Vec3(value, room, "PositionsInfo"));
    }
    if (const json* d = Member(doc, "PositionListsInfo")) {
        if (!d->is_object()) Refuse(room, "PositionListsInfo is not an object");
        for (const auto& [name, value] : d->items()) {
            if (!value.is_array()) Refuse(room, "PositionListsInfo '" + name + "' is not a list");
            std::vector<loom::Vector3> positions;
            for (const json& p : value) positions.push_back(Vec3(p, room, "PositionListsInfo"));
            PositionListsInfo[name] = std::make_shared<PositionListInfo>(std::move(positions));
        }
    }
    // A boss room's battle settings.
    if (auto* boss = dynamic_cast<BossRoomDataSO*>(this)) {
        // The type of the object decides whether these fields are read, not the document, so the
        // caller has to create a BossRoomDataSO beforehand.
        const int32_t trigger = Number<int32_t>(doc, "BossBattleTriggerMethod", room, 0);
        const int32_t cutscene = Number<int32_t>(doc, "FairyGUIBossCutscene", room, 0);
        // The range is tested before the cast, because a cast would also accept a number that no
        // enumerator has.
        if (trigger < 0 || trigger > 1) Refuse(room, "BossBattleTriggerMethod is not 0 or 1");
        if (cutscene < 0 || cutscene > 1) Refuse(room, "FairyGUIBossCutscene is not 0 or 1");
        boss->BossBattleTriggerMethod = static_cast<Maps::BossBattleTriggerMethod>(trigger);
        boss->FairyGUIBossCutscene = static_cast<EFairyGUIBossCutscene>(cutscene);
        boss->TeleportPlayers = Flag(doc, "TeleportPlayers", room);
        boss->SpawnPortalAfterBossDead = Flag(doc, "SpawnPortalAfterBossDead", room);
        boss->SpawnTeleportZoneAfterBossDead = Flag(doc, "SpawnTeleportZoneAfterBossDead", room);
        boss->PortalMapEntryData = Text(doc, "PortalMapEntryData", room);
        boss->TeleportZoneEntryData = Text(doc, "TeleportZoneEntryData", room);
    }
    if (const json* d = Member(doc, "ExtraInfo")) {
        if (!d->is_object()) Refuse(room, "ExtraInfo is not an object");
        for (const auto& [name, value] : d->items()) {
            std::string why;
            // An empty result means refusal, and the reason then stands in why.
            auto read = MapValue::FromJson(value, why);
            if (!read) Refuse(room, "ExtraInfo '" + name + "' holds " + why + ", which rooms may not carry");
            ExtraInfo.emplace(name, std::move(*read));
        }
    }
}

}  // namespace Quillmoor::Maps
