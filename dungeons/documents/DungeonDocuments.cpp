/*
 * Makes the dungeon generators loadable as data documents by entering their kinds, base-type casts
 * and enum names in process-wide registries. A single function does it all inside the initialiser
 * of a static local, so the first call does the work and later calls return at once. The map layer
 * is registered first, then the asset kinds, the casts that let them be used through a base type,
 * the enum names, and finally the jigsaw components that piece templates carry.
 */
#include "dungeons/documents/DungeonDocuments.h"

#include "dungeons/DungeonSteps.h"
#include "dungeons/jigsaw/JigsawGenerator.h"
#include "dungeons/propagation/DungeonBuilder.h"
#include "dungeons/propagation/GenerateDungeonStructure.h"
#include "dungeons/rooms/GenerateRoom.h"
#include "dungeons/rooms/GenerateSecretBaseOutsideMap.h"
#include "maps/definitions/CheckedDataAssets.h"
#include "maps/definitions/MapDataLinks.h"
#include "platform/content/AssetTypes.h"

namespace Quillmoor::DungeonGeneration {

void RegisterDungeonTypes() {
    // The language runs this initialiser once, even when threads call at the same time; the others
    // wait until it is done. The bool holds no result, it only gives the static something to
    // initialise.
    static const bool registered = [] {
        Maps::RegisterMapTypes();
        auto& types = loom::content::AssetTypes::Instance();
        using Maps::RegisterCheckedDataAsset;
        // The string is the kind's name in documents and is independent of the C++ name. Renaming
        // a class must leave its string alone, or documents written with the old name no longer
        // match.
        RegisterCheckedDataAsset<CreateDungeonSectionGroups>(types, "CreateDungeonSectionGroups");
        RegisterCheckedDataAsset<CreateDungeonRooms>(types, "CreateDungeonRooms");
        RegisterCheckedDataAsset<CreateDungeonTunnels>(types, "CreateDungeonTunnels");
        RegisterCheckedDataAsset<CommonCreateDungeon>(types, "CommonCreateDungeon");
        types.RegisterDataAsset<ModifyDungeonRooms>("ModifyDungeonRooms");
        RegisterCheckedDataAsset<GenerateDungeonStructure>(types, "GenerateDungeonStructure");
        types.RegisterDataAsset<DungeonBuilder>("DungeonBuilder");
        RegisterCheckedDataAsset<DungeonBuilderSakura>(types, "DungeonBuilderSakura");
        // DungeonBuilderSakura is registered under its own kind, so a reference typed as the base
        // DungeonBuilder needs this cast to reach it.
        types.RegisterCast<DungeonBuilder>();
        RegisterCheckedDataAsset<GenerateRoom>(types, "GenerateRoom");
        RegisterCheckedDataAsset<GenerateSecretBaseOutsideMap>(types, "GenerateSecretBaseOutsideMap");
        RegisterCheckedDataAsset<JigsawGenerator>(types, "JigsawGenerator");
        RegisterCheckedDataAsset<JigsawParallelGenerator>(types, "JigsawParallelGenerator");
        // Every kind above is a map algorithm a terrain step may list.
        types.RegisterCast<Maps::MapAlgorithm>();
        // Documents spell enum values by these names, not by number. Reordering the enumerators is
        // therefore harmless, while a new enumerator needs its own entry here before a document
        // can name it.
        loom::RegisterEnumNames<DungeonSectionGroupType>({{"Start", DungeonSectionGroupType::Start},
                                                          {"Maze", DungeonSectionGroupType::Maze},
                                                          {"Egg", DungeonSectionGroupType::Egg},
                                                          {"Queen", DungeonSectionGroupType::Queen}});
        loom::RegisterEnumNames<SpecialRoomType>({{"Toilet", SpecialRoomType::Toilet},
                                                  {"Egg", SpecialRoomType::Egg},
                                                  {"Store", SpecialRoomType::Store},
                                                  {"Treasure", SpecialRoomType::Treasure},
                                                  {"Corpse", SpecialRoomType::Corpse},
                                                  {"Enemy", SpecialRoomType::Enemy}});
        using Maps::ConnectorColor;
        using Maps::ConnectorSide;
        // Sides and colours come from the Maps namespace; the jigsaw connectors use them as their
        // reflected type and color fields.
        loom::RegisterEnumNames<ConnectorSide>({{"Left", ConnectorSide::Left},
                                                {"Right", ConnectorSide::Right},
                                                {"Up", ConnectorSide::Up},
                                                {"Down", ConnectorSide::Down}});
        loom::RegisterEnumNames<ConnectorColor>({{"White", ConnectorColor::White},
                                                 {"Red", ConnectorColor::Red},
                                                 {"Yellow", ConnectorColor::Yellow},
                                                 {"Green", ConnectorColor::Green},
                                                 {"Blue", ConnectorColor::Blue},
                                                 {"Cyan", ConnectorColor::Cyan},
                                                 {"Magenta", ConnectorColor::Magenta},
                                                 {"Black", ConnectorColor::Black}});
        // JigsawGenerator instantiates its templates by key and then asks each for a JigsawPiece,
        // so the component types are registered along with the documents.
        RegisterJigsawComponents();
        return true;
    }();
    (void)registered;
}

}  // namespace Quillmoor::DungeonGeneration
