/*
 * Routes requests for screen effects to the one manager in the scene. Buff visuals arrive through
 * a hook that Awake installs, and map scripts call the static functions directly; both end in the
 * manager's switch, which plays feedbacks or toggles a volume. Requests made before a manager has
 * awoken, or after it is gone, only log a warning.
 */
#include "ui/effects/PostProcessing.h"

#include "combat/buffs/CharacterBuffController.h"
#include "core/data/BuffDefinitions.h"
#include "platform/engine/Log.h"

namespace Quillmoor {

namespace {

const char* EffectName(EPostProcessingType type) {
    switch (type) {
        case EPostProcessingType::FaceHug:
            return "FaceHug";
        case EPostProcessingType::DungeonVignette:
            return "DungeonVignette";
        case EPostProcessingType::COUNT:
            return "COUNT";
    }
    return "?";
}

}  // namespace

void PostProcessingManager::Awake() {
    _instance = this;
    loom::Log::Info("PostProcessingManager: instance set");
    // The local player's buff visuals switch their screen effects here.
    CharacterBuffVisualController::Local_SetPostProcessing = [](EPostProcessingType type, bool on) {
        if (on) {
            Local_ActivatePostProcessing(type);
        } else {
            Local_DeactivatePostProcessing(type);
        }
    };
}

void PostProcessingManager::OnDestroy() {
    // If another manager has taken the slot in its own Awake, destroying this one must not clear
    // it.
    if (_instance.get() == this) _instance = nullptr;
}

void PostProcessingManager::Local_ActivatePostProcessing(EPostProcessingType type) {
    if (PostProcessingManager* manager = _instance.get()) {
        manager->ActivatePostProcessing(type);
    } else {
        loom::Log::Warning(std::string("PostProcessingManager: no manager to activate ") + EffectName(type));
    }
}

void PostProcessingManager::Local_DeactivatePostProcessing(EPostProcessingType type) {
    if (PostProcessingManager* manager = _instance.get()) {
        manager->DeactivatePostProcessing(type);
    } else {
        loom::Log::Warning(std::string("PostProcessingManager: no manager to deactivate ") +
                           EffectName(type));
    }
}

// An effect whose handle is null is logged and then skipped. COUNT and unknown values also change
// nothing. A new effect needs a case here, in DeactivatePostProcessing and in EffectName.
void PostProcessingManager::ActivatePostProcessing(EPostProcessingType type) {
    loom::Log::Info(std::string("PostProcessingManager.ActivatePostProcessing: ") + EffectName(type));
    switch (type) {
        case EPostProcessingType::FaceHug:
            if (auto* player = faceHugPlayer.Get()) player->PlayFeedbacks();
            break;
        case EPostProcessingType::DungeonVignette:
            // Switching the vignette on shows its volume.
            if (auto* volume = globalDungeonVolume.Get()) volume->SetActive(true);
            break;
        default:
            break;
    }
}

void PostProcessingManager::DeactivatePostProcessing(EPostProcessingType type) {
    loom::Log::Info(std::string("PostProcessingManager.DeactivatePostProcessing: ") + EffectName(type));
    switch (type) {
        case EPostProcessingType::FaceHug:
            if (auto* player = faceHugPlayer.Get()) player->StopFeedbacks();
            break;
        case EPostProcessingType::DungeonVignette:
            if (auto* volume = globalDungeonVolume.Get()) volume->SetActive(false);
            break;
        default:
            break;
    }
}

// Init must have supplied the renderer, or the background step is skipped. The alpha is 132 / 255,
// about 0.52, over an untinted white. The vignette is requested either way and stays on until
// something deactivates it.
void UFORuinsCavePostProcessing::ApplyPostProcessing() {
    loom::Log::Info("UFORuinsCavePostProcessing: Applying...");
    if (auto* background = _backgroundImageSpriteRenderer.Get())
        background->SetColor(loom::Color(1, 1, 1, 132.0f / 255.0f));
    PostProcessingManager::Local_ActivatePostProcessing(EPostProcessingType::DungeonVignette);
}

}  // namespace Quillmoor
