/*
 * Fills the task registry with the enemies' behaviour tree tasks, some directly and others through
 * the register functions of their groups, after the character variable kinds.
 */
#include "enemies/components/AgentListVariable.h"
#include "enemies/tasks/AnimationTasks.h"
#include "enemies/tasks/AttackTasks.h"
#include "enemies/tasks/BuffTasks.h"
#include "enemies/tasks/CallbackUtility.h"
#include "enemies/tasks/LungeTasks.h"
#include "enemies/tasks/MovementTasks.h"
#include "enemies/tasks/NpcTasks.h"
#include "enemies/tasks/PathWanderTasks.h"
#include "enemies/tasks/QueryTasks.h"
#include "enemies/tasks/RandomSelectors.h"
#include "enemies/tasks/TaskBases.h"
#include "platform/bt/TaskRegistry.h"

namespace Quillmoor::BehaviorTree {

void RegisterEnemyTasks() {
    // The lambda initialises a function-local static, so it runs on the first call only, even when
    // threads race; later calls register nothing again.
    static const bool registered = [] {
        Enemies::RegisterCharacterVariableKinds();
        auto& tasks = loom::bt::TaskRegistry::Instance();
        // The key is a text of its own: renaming the class does not change it, and trees that name
        // the task depend on this exact spelling.
        tasks.Register<ExculsiveWeightedRandomSelector>("ExculsiveWeightedRandomSelector");
        tasks.Register<StageRandomSelector>("StageRandomSelector");
        RegisterAttackTasks();
        tasks.Register<CharacterPlayAnimation>("CharacterPlayAnimation");
        tasks.Register<CharacterKnockbackAnimation>("CharacterKnockbackAnimation");
        tasks.Register<SetAnimationState>("SetAnimationState");
        RegisterMovementTasks();
        RegisterPathWanderTasks();
        tasks.Register<CallbackUtility>("CallbackUtility");
        RegisterQueryTasks();
        RegisterBuffTasks();
        RegisterNpcTasks();
        tasks.Register<Lunge>("Lunge");
        tasks.Register<SmallBug_Lunge>("SmallBug_Lunge");
        return true;
    }();
    (void)registered;
}

}  // namespace Quillmoor::BehaviorTree
