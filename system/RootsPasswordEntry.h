#pragma once

#include <QByteArray>

#include <optional>

// Root's entry in the password database: its name and its home, as the database spells them.
struct RootsPasswordEntry
{
    QByteArray name;
    QByteArray home;
};

// Reads root's entry (user id 0) from the password database; none when it cannot be read.
std::optional<RootsPasswordEntry> ReadRootsPasswordEntry();
