/*
 * Maps a hero's backend record onto nested structs whose string, list and record fields may be
 * null. Each struct has a templated `Visit` that passes its fields by reference, with their wire
 * keys, to a visitor, so a visitor that descends reaches `Attributes` and then its records in the
 * same way. `KeyFor` builds the lookup key from a character id.
 */
#pragma once
// The backend's base record of one cat hero kind (read only; the client never
// writes it).

#include <cstdint>
#include <string>
#include <vector>

#include "backend/records/Json.h"

namespace Quillmoor {

struct APICharacterData {
    // The attribute records are one family of distinct types with one shape;
    // `Kind` only tells them apart.
    template <class Value, int Kind>
    struct AttributeRecord {
        Nullable<std::string> key;
        Nullable<std::string> type;
        // A list of strings for `Origin` and a single string for the other twelve kinds, so code
        // that needs a stat or growth as a number has to parse it and handle null first.
        Nullable<Value> value;

        template <class V>
        void Visit(V& v) {
            v("key", key);
            v("type", type);
            v("value", value);
        }
    };
    using Origin = AttributeRecord<std::vector<std::string>, 0>;
    using StrengthGrowth = AttributeRecord<std::string, 1>;
    using TechGrowth = AttributeRecord<std::string, 2>;
    using OccultGrowth = AttributeRecord<std::string, 3>;
    using AgilityGrowth = AttributeRecord<std::string, 4>;
    using VitalityGrowth = AttributeRecord<std::string, 5>;
    using ResilienceGrowth = AttributeRecord<std::string, 6>;
    using Strength = AttributeRecord<std::string, 7>;
    using Tech = AttributeRecord<std::string, 8>;
    using Occult = AttributeRecord<std::string, 9>;
    using Agility = AttributeRecord<std::string, 10>;
    using Vitality = AttributeRecord<std::string, 11>;
    using Resilience = AttributeRecord<std::string, 12>;

    struct Attributes {
        // The type is qualified because this member takes over the alias's name inside
        // `Attributes`. The growth members differ from their aliases by an underscore and need no
        // prefix.
        Nullable<APICharacterData::Origin> Origin;
        Nullable<StrengthGrowth> Strength_Growth;
        Nullable<TechGrowth> Tech_Growth;
        Nullable<OccultGrowth> Occult_Growth;
        Nullable<AgilityGrowth> Agility_Growth;
        Nullable<VitalityGrowth> Vitality_Growth;
        Nullable<ResilienceGrowth> Resilience_Growth;
        Nullable<APICharacterData::Strength> Strength;
        Nullable<APICharacterData::Tech> Tech;
        Nullable<APICharacterData::Occult> Occult;
        Nullable<APICharacterData::Agility> Agility;
        Nullable<APICharacterData::Vitality> Vitality;
        Nullable<APICharacterData::Resilience> Resilience;

        template <class V>
        void Visit(V& v) {
            // These keys keep the capitals and underscores of the wire names, unlike the
            // lower-case keys of the enclosing record.
            v("Origin", Origin);
            v("Strength_Growth", Strength_Growth);
            v("Tech_Growth", Tech_Growth);
            v("Occult_Growth", Occult_Growth);
            v("Agility_Growth", Agility_Growth);
            v("Vitality_Growth", Vitality_Growth);
            v("Resilience_Growth", Resilience_Growth);
            v("Strength", Strength);
            v("Tech", Tech);
            v("Occult", Occult);
            v("Agility", Agility);
            v("Vitality", Vitality);
            v("Resilience", Resilience);
        }
    };

    // For character 51 this matches `KeyFor(51)`, which gives "C_51".
    Nullable<std::string> id;  // "C_" and the character id in decimal
    Nullable<std::string> name;
    Nullable<Attributes> attributes;
    // Not nullable, so 0 is also what a record holds before anything is read into it.
    int32_t rarity = 0;

    // The key under which the record of character `characterId` is kept.
    static std::string KeyFor(int32_t characterId) { return "C_" + std::to_string(characterId); }

    template <class V>
    void Visit(V& v) {
        v("id", id);
        v("name", name);
        v("attributes", attributes);
        v("rarity", rarity);
    }
};

}  // namespace Quillmoor
