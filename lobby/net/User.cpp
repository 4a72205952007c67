/*
 * Holds the single global record of the logged-on user.
 */
#include "lobby/net/User.h"

TUser OwnUser;
