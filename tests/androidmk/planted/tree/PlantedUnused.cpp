// A source of ours with a warning: the tree's build must stop on it.
#include "LayerBase.h"

int plantedUnused(int unused)
{
    return 0;
}
