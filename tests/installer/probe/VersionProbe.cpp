// A program that only carries a version stamp, installed by the overwrite-rule tests.
int main()
{
    return 0;
}
