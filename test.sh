#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test.
#   ./test.sh              the Test build type (fast to build) in build/
#   ./test.sh --sanitize   every test under AddressSanitizer and
#                          UndefinedBehaviorSanitizer (build-sanitize/), then
#                          the thread tests under ThreadSanitizer (build-tsan/)
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
install_deps
source scripts/build_env.sh

# Tests that hand values between threads or reuse storage across ticks: the
# ThreadSanitizer run. A gtest name pattern for ctest -R.
TSAN_TESTS='^(UtilChannel|UtilRingChannel|UtilBoundedQueue|UtilLogRealtime|UtilThread|GraphEvalSteadyState|GraphScalar|GraphNodeKind|GraphEvalEvaluator|GraphShapeInto|GraphOpsInto[A-Za-z]*|GuardedCell|PendingFrame|SessionControl|FrameSession|Reconnection|NetworkFifo|BlockingFifo|UdpTimed|UsbFrameSwap|IdnBackend|EtherDreamBackend|LaserCubeTransport|LaserCubeWorker|ReceiverServer|Audio(Alsa|Realtime)|Avb[A-Za-z]*|Oscilloscope[A-Za-z]*|AdminServer|JoinWithTimeout|WaitForShutdown|HandoffConnection)\.'

case "${1:-}" in
  "")
    build_and_test "${BUILD_DIR:-build}" -DCMAKE_BUILD_TYPE=Test
    ;;
  --sanitize)
    build_and_test build-sanitize -DCMAKE_BUILD_TYPE=Test -DQUORVEXIA_SANITIZE=address,undefined \
      -DQUORVEXIA_BUILD_BENCH=OFF
    build_and_test build-tsan -DCMAKE_BUILD_TYPE=Test -DQUORVEXIA_SANITIZE=thread \
      -DQUORVEXIA_BUILD_BENCH=OFF -- -R "$TSAN_TESTS"
    ;;
  *)
    echo "usage: $0 [--sanitize]" >&2
    exit 2
    ;;
esac
