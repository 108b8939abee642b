/*
 * Turns a companion's trait record into enabled renderers, resolver labels, effect objects and
 * animator flags on two rigs. Storing a record in the holder starts a full redraw, which first
 * switches off the active renderers under the normal display and then lets the drawing branch
 * chosen for each trait switch its own back on. The branches gather animator flags in one shared
 * set, which is pushed after each rig is drawn and again when the facing changes. The facing
 * follows a target transform, so nothing turns until one is set.
 */
#include "home/companion/SableBeanDisplay.h"

#include "agents/records/TraitCode.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/util/AnimatorExtension.h"
#include "platform/animation/Animator.h"
#include "platform/engine/AssetRef.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/render/SpriteRenderer.h"

namespace Quillmoor::Home {

using Common::Utilities::AnimatorExtension;
using loom::render::SpriteRenderer;
using loom::render::SpriteResolver;

namespace {

// The renderers of an object and its descendants that are active.
std::vector<SpriteRenderer*> ActiveRenderers(loom::GameObject* o) {
    return o ? o->GetComponentsInChildren<SpriteRenderer>(false) : std::vector<SpriteRenderer*>{};
}

// Blanks the anchor's own picture. The anchor must not be null, but either component may be
// missing.
void ClearAnchor(loom::Transform* anchor) {
    if (auto* resolver = anchor->gameObject()->GetComponent<SpriteResolver>())
        resolver->SetCategoryAndLabel("", "");
    if (auto* renderer = anchor->gameObject()->GetComponent<SpriteRenderer>()) renderer->SetSprite(nullptr);
}

// Without the separator, find returns npos and substr yields the whole string, so "H4" stays "H4"
// while "H4_1" becomes "H4".
std::string Before(const std::string& s, char c) {
    return s.substr(0, s.find(c));
}

// The n-th (0-based) "_"-separated field of a name; empty when it has fewer.
std::string Field(const std::string& name, int n) {
    // For "a_b_c" and n = 2, start moves 0, 2, 4 and the result is "c". On the last field the
    // second find gives npos, and substr clamps the huge count to the end of the string.
    size_t start = 0;
    for (int i = 0; i < n; ++i) {
        start = name.find('_', start);
        if (start == std::string::npos) return "";
        ++start;
    }
    return name.substr(start, name.find('_', start) - start);
}

}  // namespace

// ---- holder

void PlayerSableBeanData::SetSableBeanDisplay(const PlayerSableBeanDisplayData& data) {
    // The record is stored before the redraw because the display reads it back through its own
    // beanData handle. The two handles must therefore point at each other, or the display draws a
    // default record.
    displayData = data;
    SetSableBeanDisplay();
}

void PlayerSableBeanData::SetSableBeanDisplay() {
    if (sableBeanDisplay) sableBeanDisplay->SetSableBeanDisplay();
}

void PlayerSableBeanData::Despawned(loom::net::NetworkRunner&, bool) {
    // The hub may already be gone, so the tokens are dropped either way. A later OnDestroy then
    // finds an empty list, and a later redraw starts from a default record.
    if (auto* hub = MessageHubSingleton::Instance()) hub->Unsubscribe(_tokenList);
    _tokenList.clear();
    displayData = PlayerSableBeanDisplayData{};
}

void PlayerSableBeanData::OnDestroy() {
    // Covers an object destroyed without having been despawned.
    if (auto* hub = MessageHubSingleton::Instance()) hub->Unsubscribe(_tokenList);
    _tokenList.clear();
}

// ---- display

void SableBeanDisplay::SetupSableBeanDisplay(int32_t level) {
    // Exactly one look is on: level 9 shows the level-0 object, level 10 the normal one.
    if (level0Display) level0Display->SetActive(level < kNormalDisplayLevel);
    if (normalDisplay) normalDisplay->SetActive(level >= kNormalDisplayLevel);
}

// Fixes the front rig on instead of waiting for a facing. It leaves _front alone, so a facing
// applied later by SetDirection replaces this choice.
void SableBeanDisplay::SetupIncubatorSableBean(int32_t level) {
    if (level0Display) level0Display->SetActive(level < kNormalDisplayLevel);
    if (level < kNormalDisplayLevel) return;
    if (normalDisplay) normalDisplay->SetActive(true);
    if (displayArray[0]) displayArray[0]->SetActive(true);
    if (displayArray[1]) displayArray[1]->SetActive(false);
}

// Effects are switched off rather than destroyed, so that SetParticleSystemToTrait can find them
// by code and switch them on again.
void SableBeanDisplay::DeactivateParticles() {
    for (auto& rig : _particleSystems)
        for (auto& [code, effect] : rig)
            if (effect) effect->SetActive(false);
}

void SableBeanDisplay::SetSableBeanDisplay() {
    // A catalogue the content had not loaded when the model was made.
    for (size_t i = 0; i < spriteData.size(); ++i) {
        // Skips a catalogue that is already there and one that has no key to look up.
        if (spriteData[i] || spriteDataKeys[i].empty()) continue;
        loom::AssetResolver* resolver = loom::AssetResolver::Current();
        // With no resolver the entry stays null; the rig is then skipped below and tried again at
        // the next redraw.
        spriteData[i] = resolver ? static_cast<const SableBeanSpriteData*>(
                                       resolver->Resolve(typeid(SableBeanSpriteData*), spriteDataKeys[i]))
                                 : nullptr;
        // The rig gets its pictures before any label is set on it, and only on the redraw that
        // found the catalogue.
        if (spriteData[i] && dressRig && displayArray[i])
            dressRig(*displayArray[i], *spriteData[i], static_cast<int>(i));
    }
    // Must run before the parts are assigned: a part whose code is empty in the new record is then
    // simply never switched back on.
    for (SpriteRenderer* r : ActiveRenderers(normalDisplay.Get())) r->SetEnabled(false);
    // The sweep above may have caught the shadow, which belongs to no trait, so it is switched on
    // explicitly.
    if (shadow) shadow->SetEnabled(true);
    DeactivateParticles();
    const PlayerSableBeanDisplayData data = beanData ? beanData->displayData : PlayerSableBeanDisplayData{};
    animatorSetBoolDict.clear();
    for (int i = 0; i < static_cast<int>(displayArray.size()); ++i) {
        // AssignCatParts and the methods below it use both the catalogue and the rig object
        // without checking them.
        if (!spriteData[static_cast<size_t>(i)] || !displayArray[static_cast<size_t>(i)]) continue;
        AssignCatParts(i, data);
        // The set is not cleared between rigs: the back rig's animator gets
        // the front rig's flags too.
        if (auto* animator = animators[static_cast<size_t>(i)].Get())
            for (const auto& [name, value] : animatorSetBoolDict)
                AnimatorExtension::SetBoolSafe(animator, name, value, false);
    }
}

void SableBeanDisplay::PlayTraitAnimations() {
    for (auto& animator : animators)
        if (animator)
            for (const auto& [name, value] : animatorSetBoolDict)
                AnimatorExtension::SetBoolSafe(animator.Get(), name, value, false);
}

// An entry matches by its whole id or by the part before its first "_". Asking for "M2" finds
// "M2", "M2_0" and "M2_1" but not "M21"; asking for "M2_0" finds only that id. The returned
// pointers lead into the catalogue, so they must not outlive a change to its lists.
SableBeanDisplay::Entries SableBeanDisplay::GetSpriteData(const SableBeanSpriteData* data,
                                                          std::string_view catergoryName,
                                                          std::string_view spriteId) {
    Entries out;
    if (!data) return out;
    for (const auto& category : data->catergories) {
        if (category.Name != catergoryName) continue;
        for (const auto& entry : category.SableBeanTraitsSpriteData) {
            std::string_view id = entry.SpriteId;
            if (id == spriteId || id.substr(0, id.find('_')) == spriteId) out.push_back(&entry);
        }
        break;
    }
    return out;
}

void SableBeanDisplay::AssignCatParts(int rig, const PlayerSableBeanDisplayData& d) {
    auto* reference = displayArray[static_cast<size_t>(rig)]->GetComponent<SableBeanTraitReference>();
    if (!reference) return;
    const SableBeanSpriteData* sd = spriteData[static_cast<size_t>(rig)];
    if (!d.F.empty()) {
        // The face's number picks the mouth and eye entries; their sprites
        // are the rig's own.
        for (auto [anchor, category] :
             {std::pair{reference->M.Get(), "M"}, std::pair{reference->E.Get(), "E"}}) {
            if (!anchor) continue;
            // The first character is replaced by the category letter: a face code "F3" looks up
            // "M3" and "E3". The check for an empty code above keeps substr(1) in range.
            Entries entries = GetSpriteData(sd, category, std::string(category) + d.F.substr(1));
            if (entries.empty()) continue;
            if (auto* renderer = anchor->gameObject()->GetComponent<SpriteRenderer>()) {
                renderer->SetSortingOrder(entries.front()->LayerId);
                renderer->SetEnabled(true);
            }
        }
    }
    // A head listed as paired is looked up together with the body: "H4" on body "B2" becomes
    // "H4-B2". An unlisted one keeps its plain code.
    if (reference->H && !d.H.empty())
        AssignTrait(rig, reference->H.Get(), sd->PairsWithBody(d.H) ? d.H + "-" + d.B : d.H);
    if (reference->B && !d.B.empty()) AssignTrait(rig, reference->B.Get(), d.B);
    // The tail is drawn only on a body.
    if (reference->T && !d.B.empty())
        AssignTrait(rig, reference->T.Get(), sd->PairsWithBody(d.T) ? d.T + "-" + d.B : d.T);
    if (reference->IB && !d.IB.empty()) AssignTrait(rig, reference->IB.Get(), d.IB);
}

void SableBeanDisplay::AssignTrait(int rig, loom::Transform* anchor, const std::string& code) {
    if (code.empty()) return;
    auto match = TraitCode::Find(code);
    const std::string category = match ? match->category : code;
    const Entries entries = GetSpriteData(spriteData[static_cast<size_t>(rig)], category, code);
    // A code with no entries falls to Default, whose branch blanks the anchor.
    const ETraitAnimationType type =
        entries.empty() ? ETraitAnimationType::Default : entries.front()->AnimationType;
    loom::animation::Animator* animator = animators[static_cast<size_t>(rig)].Get();
    loom::Transform* root = displayArray[static_cast<size_t>(rig)]->transform();
    // Runs a drawing step with the animator's controller taken off and the anchor moved directly
    // under the rig root. The local position set inside is therefore relative to the root, not to
    // the anchor's usual parent. The shared pointer keeps the controller alive until it is put
    // back, which happens before the redraw pushes the animator flags.
    auto detached = [&](auto&& draw) {
        std::shared_ptr<loom::animation::AnimatorController> controller;
        if (animator) {
            controller = animator->runtimeAnimatorController();
            animator->SetRuntimeAnimatorController(nullptr);
        }
        loom::Transform* parent = anchor->parent();
        anchor->SetParent(root, true);
        draw();
        anchor->SetParent(parent, true);
        if (animator) animator->SetRuntimeAnimatorController(controller);
    };
    // The two kinds that place the anchor from its entry run detached; the two animated kinds
    // never move the anchor, they only blank it.
    switch (type) {
        case ETraitAnimationType::Default:
            detached([&] { SetSpriteToTrait(anchor, category, code, entries); });
            break;
        case ETraitAnimationType::SpriteAnimation:
            SetSpriteAnimationToTrait(anchor, category, code, entries);
            break;
        case ETraitAnimationType::BoneAnimation:
            SetBoneAnimationToTrait(rig, anchor, category, code, entries);
            break;
        case ETraitAnimationType::ParticleSystem:
            detached([&] { SetParticleSystemToTrait(rig, anchor, category, code, entries); });
            break;
    }
}

void SableBeanDisplay::SetSpriteToTrait(loom::Transform* anchor, const std::string& category,
                                        const std::string& code, const Entries& entries) {
    if (entries.empty()) {
        ClearAnchor(anchor);
        return;
    }
    if (auto* resolver = anchor->gameObject()->GetComponent<SpriteResolver>())
        resolver->SetCategoryAndLabel(category, code);
    // Position and sorting order come from the first matching entry, while the label above uses
    // the full code.
    anchor->SetLocalPosition({entries.front()->Position.x, entries.front()->Position.y, 0.0f});
    if (auto* renderer = anchor->gameObject()->GetComponent<SpriteRenderer>()) {
        renderer->SetSortingOrder(entries.front()->LayerId);
        renderer->SetEnabled(true);
    }
}

void SableBeanDisplay::SetSpriteAnimationToTrait(loom::Transform* anchor, const std::string& category,
                                                 const std::string& code, const Entries& entries) {
    if (entries.empty()) return;
    loom::Transform* parent = anchor->parent();
    // The animated picture has its own renderer beside the anchor, named after the category: "T"
    // looks for "T_SA". If it is missing, the flag is still set and the anchor still blanked.
    loom::Transform* sibling = parent ? parent->Find(category + "_SA") : nullptr;
    if (auto* renderer = sibling ? sibling->gameObject()->GetComponent<SpriteRenderer>() : nullptr) {
        renderer->SetSortingOrder(entries.front()->LayerId);
        renderer->SetEnabled(true);
    }
    // The second rig usually brings the same code again; try_emplace then leaves the existing flag
    // as it is.
    animatorSetBoolDict.try_emplace(code, true);
    ClearAnchor(anchor);
}

void SableBeanDisplay::SetBoneAnimationToTrait(int rig, loom::Transform* anchor, const std::string& category,
                                               const std::string& code, const Entries& entries) {
    if (entries.empty()) return;
    // For "H4-B2" the base is "H4-B2" and the stem "H4"; for an unpaired "T7" both are "T7".
    const std::string base = Before(code, '_');
    const std::string stem = Before(base, '-');
    std::vector<SpriteRenderer*> bones;
    for (SpriteRenderer* r : ActiveRenderers(displayArray[static_cast<size_t>(rig)].Get())) {
        const std::string& name = r->gameObject()->name();
        // The stem test also takes bones named for another body pairing, which are relabelled for
        // the current one below.
        if (name.find(base + "_") != std::string::npos || name.find(stem + "-") != std::string::npos)
            bones.push_back(r);
    }
    // A lone renderer takes the full code as its label; several are told apart by their bone
    // number.
    if (bones.size() == 1) {
        if (auto* resolver = bones[0]->gameObject()->GetComponent<SpriteResolver>())
            resolver->SetCategoryAndLabel(category, code);
        bones[0]->SetEnabled(true);
        bones[0]->SetSortingOrder(entries.front()->LayerId);
    } else {
        for (SpriteRenderer* bone : bones) {
            bone->SetEnabled(true);
            // The bone number is the third field of the object's name: with base "H4-B2", a bone
            // named "x_H4-B1_3" gets the id "H4-B2_3". If no entry has that id, the bone keeps its
            // sorting order.
            const std::string id = base + "_" + Field(bone->gameObject()->name(), 2);
            if (auto* resolver = bone->gameObject()->GetComponent<SpriteResolver>())
                resolver->SetCategoryAndLabel(category, id);
            for (const auto* entry : entries)
                if (entry->SpriteId == id) {
                    bone->SetSortingOrder(entry->LayerId);
                    break;
                }
        }
    }
    loom::animation::Animator* animator = animators[static_cast<size_t>(rig)].Get();
    // The flag is added only if this rig's animator has a parameter named after the code.
    if (animator && AnimatorExtension::HasParameter(animator, code))
        animatorSetBoolDict.try_emplace(code, true);
    ClearAnchor(anchor);
}

void SableBeanDisplay::SetParticleSystemToTrait(int rig, loom::Transform* anchor, const std::string& category,
                                                const std::string& code, const Entries& entries) {
    // The sprite part is drawn first; with no entries this call has already blanked the anchor.
    SetSpriteToTrait(anchor, category, code, entries);
    if (entries.empty()) return;
    // Effects are kept per rig, made once per code and reused.
    auto& effects = _particleSystems[static_cast<size_t>(rig)];
    // The handle is tested as well as the key, so an effect that has since been destroyed is made
    // anew.
    if (auto it = effects.find(code); it != effects.end() && it->second) {
        it->second->SetActive(true);
        return;
    }
    const auto& effectTemplate = entries.front()->ParticleSystem;
    if (effectTemplate.empty()) return;
    loom::GameObject* effect = loom::Instantiate(effectTemplate.key, anchor->gameObject());
    // A failed creation is not stored, so the next redraw tries again.
    if (!effect) return;
    effects[code] = effect;
    // The layer is added to the template's own order, so 2 with layer 5 becomes 7. This must
    // happen once per effect, which is why the reuse path above returns early; otherwise the order
    // would climb at each redraw.
    for (auto* particles : effect->GetComponentsInChildren<loom::render::ParticleSystem>(true))
        particles->renderer.sortingOrder += entries.front()->LayerId;
}

// The effect may be switched off, since hidden effects stay in the map.
loom::GameObject* SableBeanDisplay::ParticleOf(int rig, const std::string& code) const {
    const auto& effects = _particleSystems[static_cast<size_t>(rig)];
    auto it = effects.find(code);
    return it == effects.end() ? nullptr : it->second.Get();
}

void SableBeanDisplay::SetDirection() {
    loom::Transform* player = _followingPlayer.Get();
    if (!player) return;
    // A player lower on the y axis shows the front: player at 1, companion at 3. Equal heights
    // show the back.
    const bool front = player->position().y < transform()->position().y;
    // Rigs and animators are touched only when the facing changes, or the first time, when _front
    // still holds its initial value.
    if (front == _front && _frontApplied) return;
    _front = front;
    _frontApplied = true;
    OnFrontChanged();
}

void SableBeanDisplay::OnFrontChanged() {
    const size_t shown = _front ? 0 : 1;
    if (displayArray[0]) displayArray[0]->SetActive(_front);
    if (displayArray[1]) displayArray[1]->SetActive(!_front);
    // Only the rig now shown needs the flags, and it gets them after being switched on.
    if (auto* animator = animators[shown].Get())
        for (const auto& [name, value] : animatorSetBoolDict)
            AnimatorExtension::SetBoolSafe(animator, name, value, false);
}

void SableBeanDisplay::Despawned(loom::net::NetworkRunner&, bool) {
    DeactivateParticles();
    // Must come before the two objects are switched off, because only active renderers are found.
    for (SpriteRenderer* r : ActiveRenderers(gameObject())) r->SetEnabled(false);
    if (level0Display) level0Display->SetActive(false);
    if (normalDisplay) normalDisplay->SetActive(false);
}

}  // namespace Quillmoor::Home
