#pragma once

namespace kelda::bench {

// pipeline-bench --burst [LINES [ROUNDS]]: the real program end to end.
int RunBurst(int argc, char** argv, bool fullColour);

}  // namespace kelda::bench
