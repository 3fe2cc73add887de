// Planted for the import check: a standard-library container, which the
// phone's C++ runtime does not have.
#include <vector>

extern "C" int plantedSum(int n)
{
    std::vector<int> values;
    for (int i = 0; i < n; ++i)
        values.push_back(i);
    int sum = 0;
    for (std::vector<int>::size_type i = 0; i < values.size(); ++i)
        sum += values[i];
    return sum;
}
