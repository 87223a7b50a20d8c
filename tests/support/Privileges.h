// Tests of rights mean the same whether the suite runs as root (as CI does)
// or as an ordinary user: a check of permissions runs in a child with an
// ordinary user's rights, and a test that needs to mount takes the right in
// a user namespace of its own when it is not root.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/types.h>

// The ordinary user that root becomes for a check of permissions.
constexpr uid_t kPXTestOrdinaryUser = 65534;

// Runs `body` in a forked child and waits for it. The child's failed checks
// are printed by the child as they happen; any of them, or a child that does
// not end normally, fails the answer.
testing::AssertionResult PXTestRunInChild(const std::function<void()>& body);

// In a child: an ordinary user's rights from now on. Root gives `folder` (and
// what it holds) to kPXTestOrdinaryUser and becomes that user without
// groups; an ordinary user stays who it is. "" on success, else what failed.
std::string PXTestBecomeOrdinaryUser(const std::string& folder);

// Puts this process in a mount namespace of its own, so that what it mounts
// is seen by it and its children only. A process that is not root takes the
// right to mount in a user namespace where it keeps its own user and group.
// The kernel lets only a process with one thread enter a user namespace, so
// this runs before anything starts a thread. "" on success, else what failed.
std::string PXTestOwnMountNamespace();

// Makes this process an administrator or not, by the group list it reads: a
// list of its own is laid over /etc/group (in the namespace that
// PXTestOwnMountNamespace made) where the administrators' groups ("sudo",
// "admin", "wheel") are this process's own group, or one it is not in.
// "" on success, else what failed.
std::string PXTestBeAdministrator(bool administrator);

// In a child: the right to act for a second user, and that user's id as the
// child sees it. Root has the right and answers kPXTestOrdinaryUser. An
// ordinary user takes it in a user namespace where it is root and the first
// of its subordinate ids (/etc/subuid and /etc/subgid, mapped by newuidmap
// and newgidmap) are user and group 1, whom no process outside shares. "" on success, else what
// failed.
std::string PXTestTakeSecondUser(uid_t* second);

// In a child: becomes the second user (PXTestTakeSecondUser), without groups
// where it may drop them. "" on success, else what failed.
std::string PXTestBecomeSecondUser();

// Gives the file (not what a link points to) to the second user, from a child.
testing::AssertionResult PXTestGiveToSecondUser(const std::string& path);
