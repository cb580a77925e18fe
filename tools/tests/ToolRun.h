#pragma once
// One run of the host tool's command line in this process, with what it printed.

#include "tools/HostTool.h"

#include <sstream>
#include <string>
#include <vector>

struct ToolRun
{
    int status = -1;
    std::string out, err;
};

inline ToolRun Tool(const std::vector<std::string>& args)
{
    std::ostringstream out, err;
    ToolRun run;
    run.status = RunHostTool(args, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}
