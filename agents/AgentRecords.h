#pragma once
// The character records agents are built on: the character state manager,
// the stat blocks and the character data.

#include "agents/records/AgentStat.h"
#include "agents/records/CharacterData.h"
#include "agents/records/CharacterStateManager.h"
