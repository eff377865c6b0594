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

# Tests that hand values between threads, reuse storage across ticks or
# start threads (the show thread, DAC and discovery workers, recording and
# decoding workers, servers, watchdogs): the ThreadSanitizer run. A gtest
# name pattern for ctest -R.
TSAN_TESTS='^(UtilChannel|UtilRingChannel|UtilBoundedQueue|UtilLogRealtime|UtilThread|UtilSettingCell|GraphEvalSteadyState|GraphScalar|GraphNodeKind|GraphEvalEvaluator|GraphShapeInto|GraphOpsInto[A-Za-z]*|GammaLutCache|VectorizerWorker|FileSource|ClipHandlerSync|ClipLayerTick|GuardedCell|PendingFrame|SessionControl|FrameSession|Reconnection|NetworkFifo|BlockingFifo|UdpTimed|UsbFrameSwap|IdnBackend|IdnDiscovery|EtherDreamBackend|EtherDreamStream|LaserCubeTransport|LaserCubeWorker|LaserCubeBackend|LaserCubeUsbBackendTest|NetworkDiscovery|DacDiscovery|ReceiverServer|Audio(Alsa|Realtime|Decode)|Avb[A-Za-z]*|Oscilloscope[A-Za-z]*|PipelineHandle|ShowLoopSteady|EndToEnd|FrameSubmission|DacManagerUpdate|Arming|LifecycleJob|Recording(Admission|FrameRate|Loop|Pass|Stills)|ProjectSave|AdminServer|WebApi(Channels|Server)|JoinWithTimeout|WaitForShutdown|HandoffConnection|Headless(Host|Run|RunDeathTest)|StartupCommands|ProgramLock|CrashHook|ShutdownWatchdog(DeathTest)?|ShutdownSignalDeathTest|WakePair|MidiInputThreads)\.'

case "${1:-}" in
  "")
    build_and_test "${BUILD_DIR:-build}" -DCMAKE_BUILD_TYPE=Test
    ;;
  --sanitize)
    # The thread half runs even when the address half failed; the run fails
    # when either did, and says which.
    failed=0 results=()
    half() {
      local name=$1 start=$SECONDS
      shift
      if build_and_test "$@"; then
        results+=("$name: passed in $((SECONDS - start)) s")
      else
        results+=("$name: FAILED after $((SECONDS - start)) s")
        failed=1
      fi
    }
    half "AddressSanitizer + UndefinedBehaviorSanitizer" build-sanitize -DCMAKE_BUILD_TYPE=Test \
      -DQUORVEXIA_SANITIZE=address,undefined -DQUORVEXIA_BUILD_BENCH=OFF
    half "ThreadSanitizer" build-tsan -DCMAKE_BUILD_TYPE=Test -DQUORVEXIA_SANITIZE=thread \
      -DQUORVEXIA_BUILD_BENCH=OFF -- -R "$TSAN_TESTS"
    printf '%s\n' "${results[@]}"
    exit "$failed"
    ;;
  *)
    echo "usage: $0 [--sanitize]" >&2
    exit 2
    ;;
esac
