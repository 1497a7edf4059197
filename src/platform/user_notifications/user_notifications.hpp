#pragma once
// Everything of the UserNotifications stand-in.

#include "platform/user_notifications/center.hpp"
#include "platform/user_notifications/constants.hpp"
#include "platform/user_notifications/content.hpp"
#include "platform/user_notifications/delegate.hpp"
#include "platform/user_notifications/request.hpp"
#include "platform/user_notifications/settings.hpp"
