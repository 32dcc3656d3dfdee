#pragma once

#include <QUrl>

// The plain HTTP address of a path (with its query) at the messaging service. The host is
// $VELARIX_MESSAGING_HOST (host or host:port) when set, else the one the build was configured with;
// it is read at every call.
QUrl MessagingAddress(const QString& pathAndQuery);
