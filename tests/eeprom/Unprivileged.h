// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// For tests of folders the user may not write: root writes anywhere, so while
// one of these lives, the calling thread reaches files as the user "nobody"
// (the file-system identity only; root's file capabilities go with it and
// come back afterwards). For any other user it changes nothing.

#include <sys/fsuid.h>
#include <unistd.h>

class AsUnprivilegedUser {
  public:
    AsUnprivilegedUser() : root_(geteuid() == 0) {
        if (root_) {
            setfsgid(65534);
            setfsuid(65534);
        }
    }
    ~AsUnprivilegedUser() {
        if (root_) {
            setfsuid(0);
            setfsgid(0);
        }
    }
    AsUnprivilegedUser(const AsUnprivilegedUser&) = delete;
    AsUnprivilegedUser& operator=(const AsUnprivilegedUser&) = delete;

  private:
    bool root_;
};
