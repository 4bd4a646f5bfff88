/*
 * Keeps the process-wide pointer to the battle's services, starting at a default object that null
 * restores.
 */
#include "battle/BattleServices.h"

namespace
{
BattleServices defaultServices;
BattleServices* currentServices = &defaultServices;
} // namespace

BattleServices& GetBattleServices() { return *currentServices; }

void SetBattleServices(BattleServices* services) { currentServices = services ? services : &defaultServices; }
