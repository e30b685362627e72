#!/usr/bin/env bash
# Builds QUERNALDO with its tests and runs them all; exits non-zero on any failure.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

TEST_PACKAGES=(libgtest-dev libbenchmark-dev locales python3 openssl poppler-utils python3-aiosmtpd)
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

# The brewery's PCs run an Italian locale (decimal comma); the number tests check that nothing
# the program writes into its files depends on it.
if ! locale -a 2>/dev/null | grep -qi '^it_IT\.utf-\?8$'; then
  as_root sed -i 's/^# *\(it_IT\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^it_IT.UTF-8 UTF-8' /etc/locale.gen || echo 'it_IT.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
  as_root locale-gen
fi
build_tree "$ROOT/build/test" -DBUILD_TESTING=ON

cd "$ROOT/build/test"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$JOBS" --timeout 600
