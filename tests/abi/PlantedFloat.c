/* A float argument and result: their registers show the calling convention. */
float plantedScale(float value, float by)
{
    return value * by;
}
