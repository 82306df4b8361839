#!/usr/bin/env bash
# Runs Steinberg's validator (extensive set) over the bundle; exit 77 marks
# the test as skipped where the validator is not installed. TAVRO_VST3_VALIDATOR
# in the environment names the validator in place of the configured one.
validator=${TAVRO_VST3_VALIDATOR:-$1}
bundle=$2
if [ ! -x "$validator" ]; then
  echo "validator not found at $validator: skipped"
  exit 77
fi
output=$("$validator" -e "$bundle" 2>&1)
status=$?
echo "$output" | tail -n 5
echo "$output" | grep -q ' 0 tests failed' || exit 1
exit $status
