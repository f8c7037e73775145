// Follows lightinc.frag in the same source: the photo lit by the light, its normals bent by
// the normal map (mid grey leaves them as they are), darkened by backColor on a page's back.

uniform sampler2D diffuseTexture;
uniform sampler2D normalTexture;
uniform vec2 normalScale;
uniform float backColor;

varying vec3 worldPosition;
varying vec3 worldNormal;
varying vec2 texCoord;

void main()
{
    vec4 base = texture2D(diffuseTexture, texCoord);
    vec2 bend = (texture2D(normalTexture, texCoord).rg * 255.0 - 128.0) / 127.0 * normalScale;
    vec3 normal = normalize(normalize(worldNormal) + vec3(bend, 0.0));
    vec3 diffuse;
    vec3 specular;
    adsModel(worldPosition, normal, diffuse, specular);
    float shade = backColor > 0.0 ? backColor : 1.0;
    vec3 colour = (base.rgb * (ka + diffuse) + specular) * shade;
    gl_FragColor = vec4(clamp(colour, 0.0, 1.0), base.a);
}
