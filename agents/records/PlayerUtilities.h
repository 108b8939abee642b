#pragma once
// Conversions of an NFT's metadata attributes into appearance records, through
// the two shipped trait tables ("Data/TraitConfig" for cats,
// "Data/SableBeanTraitConfig" for the companion), each loaded once per run.

#include <memory>

#include "agents/records/PlayerSableBeanDisplayData.h"
#include "backend/player/TraitDictionary.h"
#include "backend/records/APIProfile.h"
#include "core/data/PlayerMirelDisplayData.h"

namespace Quillmoor {

class PlayerUtilities {
public:
    // The shipped tables; a missing one is logged and reads as empty, so
    // every attribute is then skipped.
    static const TraitDictionary& traitDictionary();
    static const TraitDictionary& sableBeanTraitDictionary();

    static PlayerMirelDisplayData AttributesToPlayerMirelDisplayData(const APINFT::Details& details);
    static PlayerSableBeanDisplayData AttributesToPlayerSableBeanDisplayData(const APINFT::Details& details);

    // The same with a given table.
    static PlayerMirelDisplayData AttributesToPlayerMirelDisplayData(const APINFT::Details& details,
                                                                     const TraitDictionary& dictionary);
    static PlayerSableBeanDisplayData AttributesToPlayerSableBeanDisplayData(
        const APINFT::Details& details, const TraitDictionary& dictionary);

    // A record's code by its group id ("B", "HH", …); null for a name that is
    // no field of the record.
    static std::string* Field(PlayerMirelDisplayData& data, std::string_view groupId);
    static const std::string* Field(const PlayerMirelDisplayData& data, std::string_view groupId);
    static std::string* Field(PlayerSableBeanDisplayData& data, std::string_view groupId);
};

}  // namespace Quillmoor
