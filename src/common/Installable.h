// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// One object of a kind in force for the code that reaches it through
// current(): the one a guard installed (a run's or a test's own), or one made
// on first use when none is. Guards nest: when one goes, the object in force
// before it comes back.

namespace chroma {

template <typename T>
class Installable {
  public:
    static T& current() {
        if (T* installed = slot())
            return *installed;
        static T fallback;
        return fallback;
    }

    // Makes an object the one in force while the guard lives.
    class [[nodiscard]] Installed {
      public:
        explicit Installed(T& object) : previous_(slot()) { slot() = &object; }
        ~Installed() { slot() = previous_; }
        Installed(const Installed&) = delete;
        Installed& operator=(const Installed&) = delete;

      private:
        T* previous_;
    };

  private:
    static T*& slot() {
        static T* installed = nullptr;
        return installed;
    }
};

}  // namespace chroma
