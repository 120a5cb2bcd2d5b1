// Does nothing: its run time under install_bench is the cost of starting and
// ending a process, which every program measured there pays too.
int main()
{
    return 0;
}
