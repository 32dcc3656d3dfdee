#pragma once

#include <QString>

#include <functional>

namespace velarix::test {

// Runs checks with the rights of an ordinary user, in a fresh folder of that user which checks
// receives. When the tests run as root, checks run in a forked child process that has become the
// user nobody (its temporary folder inside that folder); a check failing there fails the calling
// test. Otherwise they run here.
void RunUnprivileged(const std::function<void(const QString& folder)>& checks);
// The same, with place run first with the rights of the calling user, to put files of that user
// into the folder.
void RunUnprivileged(const std::function<void(const QString& folder)>& place,
                     const std::function<void(const QString& folder)>& checks);

} // namespace velarix::test
