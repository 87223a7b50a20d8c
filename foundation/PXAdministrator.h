// Whether the user is an administrator, and asking for the administrator
// right.
#pragma once

// True when the user is an administrator: a member of the group "sudo",
// "admin" or "wheel".
bool IsAdminUser();
// Brings the program to the front and asks for the administrator right
// "example.orrinworks.pelorix.admin" (polkit, with the desktop's
// authentication agent); true only when granted.
bool ObtainAdminAuthorization();
