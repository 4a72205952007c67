/*
 * Defines OwnUser, the program's one TUser object, declared in User.h.
 */
#include "lobby/User.h"

TUser OwnUser;
