/*
 * Builds the cat and companion object trees in code and registers them as templates. Each builder
 * adds the components to the root, creates the rigs with their named slots, and wires the pointers
 * between them by hand. A rig's number is its index in all the display's per-rig arrays, so the
 * loops fill those arrays together. The screen cat is the plain cat with weapon components added
 * on the same root. Companion rigs take their pictures from a sprite catalogue, either while the
 * model is built or later through the dressing function that registration hands to the companion's
 * display.
 */
#include "home/appearance/CatModels.h"

#include <string>
#include <tuple>

#include "home/appearance/CatPartReference.h"
#include "home/appearance/IsoCatDisplay.h"
#include "home/appearance/Local_AgentWeaponController.h"
#include "home/appearance/PlayerFairyGUICatSpawner.h"
#include "home/appearance/PlayerMirelData.h"
#include "home/companion/SableBeanDisplay.h"
#include "home/companion/SableBeanSpriteData.h"
#include "platform/animation/Animator.h"
#include "platform/content/AssetTypes.h"
#include "platform/engine/AssetRef.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/render/ArtSprite.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/render/SpriteRenderer.h"
#include "weapons/controller/AgentWeaponServices.h"
#include "weapons/display/AgentWeaponDisplay.h"

namespace Quillmoor::Home {

namespace {
// The art set's drawing of a companion part: "BeanFront.<id>", or
// "BeanBack.<id>" on the back rig where the back has a drawing of its own.
std::shared_ptr<loom::render::Sprite> BeanPart(const std::string& id, bool back) {
    // The drawing is looked up first, so a part without a back view still shows its front one.
    if (back && loom::render::HasArtDrawing("BeanBack." + id))
        return loom::render::ArtSprite("BeanBack." + id);
    return loom::render::ArtSprite("BeanFront." + id);
}

// The art set's library of one companion rig: every part its catalogue names.
std::shared_ptr<loom::render::SpriteLibraryAsset> BeanLibrary(const SableBeanSpriteData& data, bool back) {
    // Both rigs label their parts with the same catalogue ids, so one category and label picks the
    // matching picture on either rig.
    auto library = std::make_shared<loom::render::SpriteLibraryAsset>();
    for (const SableBeanSpriteCatergory& category : data.catergories)
        for (const SableBeanTraitSpriteData& part : category.SableBeanTraitsSpriteData)
            library->AddCategoryLabel(BeanPart(part.SpriteId, back), category.Name, part.SpriteId);
    return library;
}

// A companion rig drawn from its catalogue: the library of the art set's
// parts, and the face's own mouth and eyes on the front rig.
void DressBeanRig(loom::GameObject& rig, const SableBeanSpriteData& data, int index) {
    // An existing library component is reused, so dressing a rig again replaces its asset and adds
    // no second component.
    auto* library = rig.GetComponent<loom::render::SpriteLibrary>();
    if (!library) library = rig.AddComponent<loom::render::SpriteLibrary>();
    library->SetSpriteLibraryAsset(BeanLibrary(data, index == 1));
    // Index 0 is the front rig; the back one gets no mouth or eyes here.
    if (index != 0) return;
    // The face's mouth and eyes are the rig's own sprites; the face's number
    // only places them.
    for (const auto& [slot, category, label] : {std::tuple{"M", "M", "M3"}, std::tuple{"E", "E", "E3_Blink"}})
        if (loom::Transform* part = rig.transform()->Find(slot))
            if (auto* resolver = part->gameObject()->GetComponent<loom::render::SpriteResolver>())
                resolver->SetCategoryAndLabel(category, label);
}

// A slot is found by its name under the parent and needs both components: the resolver picks the
// sprite that the renderer shows.
loom::GameObject* SpriteSlot(const std::string& name, loom::GameObject& parent) {
    auto* slot = loom::GameObject::Create(name, &parent);
    slot->AddComponent<loom::render::SpriteRenderer>();
    slot->AddComponent<loom::render::SpriteResolver>();
    return slot;
}
}  // namespace

CatPartReference* BuildCatRig(loom::GameObject& rig) {
    auto* reference = rig.AddComponent<CatPartReference>();
    // Walks the enum in order, so each slot's name, its index in the reference and its enum value
    // agree.
    for (size_t i = 0; i < kCatPartCount; ++i) {
        const auto part = static_cast<ECatPart>(i);
        loom::GameObject* slot = SpriteSlot(std::string(CatPartName(part)), rig);
        reference->Slot(part) = slot;
        // The weapon display root has to stay the first child of MELEE, because that is how it is
        // identified.
        if (part == ECatPart::MELEE)
            loom::GameObject::Create("WeaponRoot", slot)->AddComponent<loom::render::SpriteRenderer>();
    }
    return reference;
}

// Makes a new controller on each call, so the four rigs don't share one. It declares parameters
// and adds nothing else. Most names come from the display's own constants, which keeps the two
// sides spelled alike; the three literal ones must match their senders by hand.
std::shared_ptr<loom::animation::AnimatorController> CatAnimatorController() {
    auto controller = std::make_shared<loom::animation::AnimatorController>();
    using P = loom::animation::AnimatorParameterType;
    using B = IsoCatDisplay::AnimatorBool;
    using T = IsoCatDisplay::AnimatorTrigger;
    for (const char* name : {B::isWalking, B::isGunPoint, B::isHandHold, B::isShoulderCarry})
        controller->AddParameter(name, P::Bool);
    for (const char* name :
         {T::IdleTrigger, T::FadeIn, T::FadeOut, T::Chanting2Trigger, "DeadTrigger", "Attack", "Release"})
        controller->AddParameter(name, P::Trigger);
    return controller;
}

IsoCatDisplay* BuildCatModel(loom::GameObject& root, bool visualOnly) {
    auto* data = root.AddComponent<PlayerMirelData>();
    auto* display = root.AddComponent<IsoCatDisplay>();
    // The flag and the data link are set while the tree is still being built, before the caller
    // gets the display back.
    display->_isVisualOnly = visualOnly;
    display->catData = data;
    for (size_t i = 0; i < static_cast<size_t>(kCatRigCount); ++i) {
        auto* rig = loom::GameObject::Create("Rig" + std::to_string(i), &root);
        // The library component starts without an asset; the rig has slots but no pictures until
        // one is set.
        display->spriteLibraries[i] = rig->AddComponent<loom::render::SpriteLibrary>();
        rig->AddComponent<loom::animation::Animator>()->SetRuntimeAnimatorController(CatAnimatorController());
        display->displayArray[i] = rig;
        display->catPartReferences[i] = BuildCatRig(*rig);
    }
    // The stage under the cat, one look per rarity from N to SSR; off until a screen asks.
    auto* stage = loom::GameObject::Create("CatStage", &root);
    display->catStage = stage;
    // The order counts: catStages[0] is N and catStages[3] is SSR. Each look is switched off as
    // well as the stage above it, so showing one takes switching on both.
    for (const char* rarity : {"N", "R", "SR", "SSR"}) {
        auto* look = loom::GameObject::Create(std::string("Stage_") + rarity, stage);
        look->AddComponent<loom::render::SpriteRenderer>();
        look->SetActive(false);
        display->catStages.emplace_back(look);
    }
    stage->SetActive(false);
    return display;
}

// Builds the visual-only cat first, because the weapon controller needs its display. The weapon
// parts sit on the same root, and the weapon display is marked visual-only too.
IsoCatDisplay* BuildScreenCat(loom::GameObject& root) {
    IsoCatDisplay* display = BuildCatModel(root, true);
    auto* weapons = root.AddComponent<Local_AgentWeaponController>();
    weapons->_isoCatDisplay = display;
    weapons->_agentWeaponDisplay = root.AddComponent<Weapons::Display::AgentWeaponDisplay>();
    weapons->_agentWeaponDisplay->_isVisualOnly = true;
    weapons->_services = root.AddComponent<Weapons::AgentWeaponServices>();
    return display;
}

SableBeanDisplay* BuildSableBeanModel(loom::GameObject& root) {
    auto* bean = root.AddComponent<PlayerSableBeanData>();
    auto* display = root.AddComponent<SableBeanDisplay>();
    // Data and display point at each other, so both components must exist before either link is
    // set.
    bean->sableBeanDisplay = display;
    display->beanData = bean;
    display->shadow = loom::GameObject::Create("Shadow", &root)->AddComponent<loom::render::SpriteRenderer>();
    display->shadow->SetSprite(loom::render::ArtSprite("BeanShadow"));
    display->level0Display = loom::GameObject::Create("Level0", &root);
    display->level0Display->AddComponent<loom::render::SpriteRenderer>()->SetSprite(
        loom::render::ArtSprite("BeanEgg", {0.5f, 0.3f}));
    display->normalDisplay = loom::GameObject::Create("Normal", &root);
    // Index 0 is the front rig and 1 the back rig in the animators, the display array, the keys
    // and the sprite data alike.
    for (size_t i = 0; i < 2; ++i) {
        auto* rig = loom::GameObject::Create(i == 0 ? "Front" : "Back", display->normalDisplay.Get());
        auto* animator = rig->AddComponent<loom::animation::Animator>();
        // An empty controller: unlike the cat's, it declares no parameters.
        animator->SetRuntimeAnimatorController(std::make_shared<loom::animation::AnimatorController>());
        display->animators[i] = animator;
        display->displayArray[i] = rig;
        // Without content (a tool, a test) or before its bundle is loaded,
        // the rig waits for its catalogue.
        display->spriteDataKeys[i] = i == 0 ? kSableBeanFrontSpriteData : kSableBeanBackSpriteData;
        // The key is stored above even when there is no resolver, so the catalogue can still be
        // named later. The cast is unchecked and relies on the resolver returning the type it was
        // asked for.
        if (loom::AssetResolver* resolver = loom::AssetResolver::Current())
            display->spriteData[i] = static_cast<const SableBeanSpriteData*>(
                resolver->Resolve(typeid(SableBeanSpriteData*), display->spriteDataKeys[i]));
        auto* reference = rig->AddComponent<SableBeanTraitReference>();
        // These slots must exist before the rig is dressed, since dressing finds "M" and "E" by
        // name and passes over a missing one without a word.
        reference->H = SpriteSlot("H", *rig)->transform();
        reference->T = SpriteSlot("T", *rig)->transform();
        reference->B = SpriteSlot("B", *rig)->transform();
        reference->IB = SpriteSlot("IB", *rig)->transform();
        reference->M = SpriteSlot("M", *rig)->transform();
        reference->E = SpriteSlot("E", *rig)->transform();
        // Its catalogue's pictures, when the content has it already.
        if (const SableBeanSpriteData* data = display->spriteData[i])
            DressBeanRig(*rig, *data, static_cast<int>(i));
        // The tail's sprite-animation part and its two bones.
        for (const char* extra : {"T_SA", "T1_Bone_1", "T1_Bone_2"}) SpriteSlot(extra, *rig);
    }
    return display;
}

// Repeated calls are harmless: the dressing function is set again to the same value, and
// everything else is guarded by a check of its name.
void RegisterCatModelTemplates() {
    SableBeanDisplay::dressRig = DressBeanRig;
    auto& types = loom::content::AssetTypes::Instance();
    if (!types.Has("SableBeanSpriteData")) {
        // The enum names share the asset type's check, so they are registered once, and before the
        // catalogue type that goes with them.
        loom::RegisterEnumNames<ETraitAnimationType>(
            {{"Default", ETraitAnimationType::Default},
             {"SpriteAnimation", ETraitAnimationType::SpriteAnimation},
             {"BoneAnimation", ETraitAnimationType::BoneAnimation},
             {"ParticleSystem", ETraitAnimationType::ParticleSystem}});
        types.RegisterDataAsset<SableBeanSpriteData>("SableBeanSpriteData");
    }
    auto& registry = loom::TemplateRegistry::Instance();
    // Each template has its own check, so one that is already registered stays as it is and the
    // others still go in.
    if (!registry.Has(kSableBeanSparkleTemplate))
        registry.Register(kSableBeanSparkleTemplate,
                          [](loom::GameObject& root) { root.AddComponent<loom::render::ParticleSystem>(); });
    if (!registry.Has(kScreenCatTemplate))
        registry.Register(kScreenCatTemplate, [](loom::GameObject& root) { BuildScreenCat(root); });
    if (!registry.Has(kSableBeanTemplate))
        registry.Register(kSableBeanTemplate, [](loom::GameObject& root) { BuildSableBeanModel(root); });
}

}  // namespace Quillmoor::Home
