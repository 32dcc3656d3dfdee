#pragma once

namespace velarix::test {

// True when this process may run a program in a private mount namespace of its own
// (unshare -m --propagation private), in which mounts reach nothing outside it.
bool CanMakePrivateMounts();

} // namespace velarix::test
