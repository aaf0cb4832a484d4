// The shadow-volume effect: extrudes volume vertices on the card. A volume
// vertex carries its index in w; vertices from ExtrudeFrom on are the far
// copies and move by Extrusion, a vector in the (camera-relative) world axes.
// Colour writes are off while volumes are counted, so the pixel program only
// has to exist.

float4x4 World < string SasBindAddress = "Sas.Skeleton.MeshToJointToWorld[0]"; >;
float4x4 ViewProjection : Sas.Camera.WorldViewProj;
int ExtrudeFrom : SHADOW_VERT;
float3 Extrusion : SHADOW_LENGTH;

technique ExtrudeVolume
<
  string VertexGlsl = "
    #version 330 core
    layout(location = 0) in vec4 aPosition;
    uniform mat4 World, ViewProjection;
    uniform int ExtrudeFrom;
    uniform vec3 Extrusion;
    void main() {
      vec4 p = World * vec4(aPosition.xyz, 1.0);
      if (aPosition.w >= float(ExtrudeFrom)) p.xyz += Extrusion;
      gl_Position = ViewProjection * p;
    }";
  string PixelGlsl = "
    #version 330 core
    out vec4 oColor;
    void main() { oColor = vec4(0.0); }";
>
{
  pass Volume
  {
  }
}
