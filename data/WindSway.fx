// Foliage that sways in the wind: the material's texture lit by the sun and
// the ambient light, the vertices above the model's origin pushed along the
// wind and swung with the time. Mesh vertices: position, normal, one uv pair.

float4x4 World < string SasBindAddress = "Sas.Skeleton.MeshToJointToWorld[0]"; >;
float4x4 ViewProjection : Sas.Camera.WorldViewProj;
float Time : Sas.Time.Now;
float3 Wind : WIND_VELOCITY;
float3 SunDirection < string SasBindAddress = "Sas.DirectionalLight[0].Direction"; >;
float3 SunColor < string SasBindAddress = "Sas.DirectionalLight[0].Color"; >;
float3 Ambient < string SasBindAddress = "Sas.AmbientLight[0].Color"; >;
float SwayPerMetre < string UIName = "sway per metre of height and m/s of wind"; > = 0.01;

texture MaterialTexture;
sampler2D MaterialSampler = sampler_state
{
  Texture = <MaterialTexture>;
  MinFilter = Linear;
  MagFilter = Linear;
  MipFilter = Linear;
  AddressU = Wrap;
  AddressV = Wrap;
};

technique Sway
<
  string VertexGlsl = "
    #version 330 core
    layout(location = 0) in vec4 aPosition;
    layout(location = 1) in vec3 aNormal;
    layout(location = 4) in vec2 aTex0;
    uniform mat4 World, ViewProjection;
    uniform float Time, SwayPerMetre;
    uniform vec3 Wind, SunDirection, SunColor, Ambient;
    out vec2 vTex;
    out vec3 vLight;
    void main() {
      // The model's z is up; the sway grows with the height above its origin.
      float height = max(aPosition.z, 0.0);
      vec3 bend = Wind * SwayPerMetre * height * (0.75 + 0.25 * sin(Time * 2.0 + aPosition.x));
      vec4 p = World * vec4(aPosition.xyz, 1.0) + vec4(bend, 0.0);
      vec3 n = normalize(mat3(World) * aNormal);
      vLight = min(Ambient + SunColor * max(dot(n, -SunDirection), 0.0), vec3(1.0));
      vTex = aTex0;
      gl_Position = ViewProjection * p;
    }";
  string PixelGlsl = "
    #version 330 core
    uniform sampler2D MaterialSampler;
    in vec2 vTex;
    in vec3 vLight;
    out vec4 oColor;
    void main() {
      vec4 t = texture(MaterialSampler, vTex);
      oColor = vec4(t.rgb * vLight, t.a);
    }";
>
{
  pass Leaves
  {
    CullMode = None;
    AlphaBlendEnable = true;
    SrcBlend = SrcAlpha;
    DestBlend = InvSrcAlpha;
  }
}
