#!/usr/bin/env bash
# Makes the seed corpora in fuzz/corpus anew: device answers, parameter files
# and values from the simulated transmitter (orv_fuzz_seeds), and the real
# language files. Needs the fuzz build (scripts/fuzz.sh makes it).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build-fuzz --target orv_fuzz_seeds
rm -rf fuzz/corpus/fuzz_device_answers fuzz/corpus/fuzz_parameter_file fuzz/corpus/fuzz_values
ASAN_OPTIONS=detect_leaks=1 build-fuzz/bin/orv_fuzz_seeds fuzz/corpus
mkdir -p fuzz/corpus/fuzz_language_file
cp resources/English.lng resources/Japanese.lng fuzz/corpus/fuzz_language_file/
